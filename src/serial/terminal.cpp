#include "serial/terminal.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

namespace zel::serial {
namespace {

constexpr std::pair<double, speed_t> speeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

std::optional<speed_t> speed_of(double rate) {
  for (const auto& [baud, speed] : speeds) {
    if (baud == rate) return speed;
  }
  return std::nullopt;
}

std::string number_text(double value) {
  std::ostringstream text;
  text.precision(17);
  text << value;
  return text.str();
}

std::string quoted(std::string_view path) { return "\"" + std::string(path) + "\""; }

// The kernel's tty drivers by device number (/proc/tty/drivers); only serial lines and pseudo-terminal
// slaves count, never consoles, /dev/tty or pseudo-terminal masters.
bool is_serial_line_device(dev_t device) {
  std::ifstream drivers("/proc/tty/drivers");
  std::string line;
  while (std::getline(drivers, line)) {
    std::istringstream fields(line);
    std::string name, node, minors, type;
    unsigned major_number = 0;
    if (!(fields >> name >> node >> major_number >> minors >> type)) continue;
    if (type != "serial" && type != "pty:slave") continue;
    unsigned long first = 0, last = 0;
    const char* end = minors.data() + minors.size();
    const auto [after_first, read_first] = std::from_chars(minors.data(), end, first);
    if (read_first != std::errc()) continue;
    last = first;
    if (after_first != end && (*after_first != '-' || std::from_chars(after_first + 1, end, last).ec != std::errc())) continue;
    if (major(device) == major_number && minor(device) >= first && minor(device) <= last) return true;
  }
  return false;
}

// The device number as /proc/<pid>/stat shows a process's controlling terminal.
unsigned long long stat_tty_number(dev_t device) {
  const unsigned long long major_number = major(device), minor_number = minor(device);
  return (minor_number & 0xff) | (major_number << 8) | ((minor_number & ~0xffull) << 12);
}

bool is_controlling_terminal_of_a_process(dev_t device) {
  const auto wanted = stat_tty_number(device);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat_file(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    const auto name_end = stat.rfind(')');
    if (name_end == std::string::npos) continue;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string state;
    long long parent = 0, group = 0, session = 0, tty = 0;
    if (fields >> state >> parent >> group >> session >> tty && tty != 0 &&
        static_cast<unsigned long long>(tty) == wanted) {
      return true;
    }
  }
  return false;
}

std::expected<void, std::string> make_raw_8n1(int fd, speed_t speed) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return std::unexpected(std::string("cannot read the line settings: ") + std::strerror(errno));
  cfmakeraw(&settings);
  settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (cfsetispeed(&settings, speed) != 0 || cfsetospeed(&settings, speed) != 0 ||
      tcsetattr(fd, TCSANOW, &settings) != 0) {
    return std::unexpected(std::string("cannot set the line: ") + std::strerror(errno));
  }
  tcflush(fd, TCIOFLUSH);
  return {};
}

std::string kind_of(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a device that is not a serial line";
  return "not a serial device";
}

}  // namespace

bool is_supported_baud_rate(double rate) { return speed_of(rate).has_value(); }

std::expected<files::Descriptor, std::string> open_terminal(std::string_view path, double baud_rate) {
  const auto speed = speed_of(baud_rate);
  if (!speed) {
    return std::unexpected("baud rate " + number_text(baud_rate) +
                           " is not supported; use a standard rate from 50 to 4000000, such as 9600 or 115200");
  }
  if (path.find('\0') != std::string_view::npos) return std::unexpected(std::string("serial device path holds a NUL character"));
  if (!path.starts_with('/')) return std::unexpected("serial device path must be absolute: " + quoted(path));

  // The node is looked at through a path-only descriptor, which opens no device, and only a serial
  // line is then opened through that same descriptor: opening some devices has effects of its own.
  const std::string name(path);
  const files::Descriptor node(::open(name.c_str(), O_PATH | O_CLOEXEC));
  if (!node) return std::unexpected("cannot open serial device " + quoted(path) + ": " + std::strerror(errno));
  struct stat status {};
  if (fstat(node.get(), &status) != 0) return std::unexpected("cannot open serial device " + quoted(path) + ": " + std::strerror(errno));
  if (!S_ISCHR(status.st_mode) || !is_serial_line_device(status.st_rdev)) {
    return std::unexpected(quoted(path) + " is " + kind_of(status.st_mode) + ", not a serial line");
  }
  if (is_controlling_terminal_of_a_process(status.st_rdev)) {
    return std::unexpected(quoted(path) + " is the terminal of a running session, not a free serial line");
  }
  const std::string reopen = "/proc/self/fd/" + std::to_string(node.get());
  files::Descriptor line(::open(reopen.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!line) return std::unexpected("cannot open serial device " + quoted(path) + ": " + std::strerror(errno));
  struct stat opened {};
  if (fstat(line.get(), &opened) != 0 || opened.st_rdev != status.st_rdev || !isatty(line.get())) {
    return std::unexpected(quoted(path) + " is not a terminal device");
  }
  // Two readers of one line would each get part of every answer.
  if (flock(line.get(), LOCK_EX | LOCK_NB) != 0) return std::unexpected(quoted(path) + " is in use");
  if (auto raw = make_raw_8n1(line.get(), *speed); !raw) return std::unexpected(quoted(path) + ": " + raw.error());
  return line;
}

}  // namespace zel::serial
