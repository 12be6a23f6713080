/*
 * open_terminal opens a path as a raw serial line only after showing that it is a free serial
 * line. First it checks the baud rate against a fixed table and examines the node through an
 * O_PATH descriptor. Then it consults the kernel under the given proc and sys folders: tty/drivers
 * for the driver type, class/tty/console/active for kernel consoles, and each process's stat for a
 * controlling terminal. Only then is the same node reopened read-write, locked with flock and set
 * to raw 8 data bits, no parity and one stop bit at the chosen speed. Every failure returns a
 * message naming the path and the reason.
 */
#include "serial/terminal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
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
  // Rates are compared as exact doubles: 9600.0 matches, but 9600.5 does not.
  for (const auto& [baud, speed] : speeds) {
    if (baud == rate) return speed;
  }
  return std::nullopt;
}

std::string number_text(double value) {
  std::ostringstream text;
  // With 17 significant digits a rejected rate shows its fraction; at the default precision,
  // 115200.00001 would print as "115200".
  text.precision(17);
  text << value;
  return text.str();
}

std::string quoted(std::string_view path) { return "\"" + std::string(path) + "\""; }

// The cap is 64 KiB; a longer file fails with EFBIG instead of growing without bound.
constexpr std::size_t kernel_file_limit = 65536;

std::string reason_of(int error) { return std::strerror(error); }

std::string cannot_read(const std::filesystem::path& path, int error) {
  return "cannot read " + path.string() + ": " + reason_of(error);
}

// A small file that the kernel writes, read through a descriptor; the errno when it cannot be read.
std::expected<std::string, int> read_kernel_file(int folder, const std::string& name) {
  const files::Descriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (!file) return std::unexpected(errno);
  std::string text;
  std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer.data(), buffer.size());
    // A read interrupted by a signal is tried again.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::unexpected(errno);
    if (count == 0) return text;
    // The limit is checked before appending, so `text` never exceeds it.
    if (text.size() + static_cast<std::size_t>(count) > kernel_file_limit) return std::unexpected(EFBIG);
    text.append(buffer.data(), static_cast<std::size_t>(count));
  }
}

std::expected<std::string, std::string> read_kernel_file(const std::filesystem::path& path) {
  // AT_FDCWD makes the name an ordinary path, resolved as open would resolve it.
  auto text = read_kernel_file(AT_FDCWD, path.string());
  if (!text) return std::unexpected(cannot_read(path, text.error()));
  return std::move(*text);
}

// The kernel's tty drivers by device number (/proc/tty/drivers); only serial lines and pseudo-terminal
// slaves count, never consoles, /dev/tty or pseudo-terminal masters.
std::expected<bool, std::string> is_serial_line_device(dev_t device, const std::filesystem::path& proc) {
  const auto drivers = read_kernel_file(proc / "tty/drivers");
  if (!drivers) return std::unexpected(drivers.error());
  std::istringstream lines(*drivers);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name, node, minors, type;
    unsigned major_number = 0;
    // Fields are name, node, major, minor range and type. For example, "serial /dev/ttyS 4 64-111
    // serial" covers 4:64 through 4:111. Lines that do not parse are skipped.
    if (!(fields >> name >> node >> major_number >> minors >> type)) continue;
    if (type != "serial" && type != "pty:slave") continue;
    unsigned long first = 0, last = 0;
    const char* end = minors.data() + minors.size();
    const auto [after_first, read_first] = std::from_chars(minors.data(), end, first);
    if (read_first != std::errc()) continue;
    last = first;
    // A single minor such as "0" is a one-minor range; anything after the first number other than
    // '-' and a number skips the line.
    if (after_first != end && (*after_first != '-' || std::from_chars(after_first + 1, end, last).ec != std::errc())) continue;
    if (major(device) == major_number && minor(device) >= first && minor(device) <= last) return true;
  }
  // A device of no serial or pty:slave driver is not a serial line.
  return false;
}

// "MAJOR:MINOR", as sysfs shows a device's number.
std::optional<dev_t> device_number(std::string_view text) {
  // sysfs dev files end in a newline; "4:64\n" gives major 4, minor 64.
  if (text.ends_with('\n')) text.remove_suffix(1);
  unsigned major_number = 0, minor_number = 0;
  const char* end = text.data() + text.size();
  const auto [colon, read_major] = std::from_chars(text.data(), end, major_number);
  // Only digits, a colon and digits are accepted, with nothing after them.
  if (read_major != std::errc() || colon == end || *colon != ':') return std::nullopt;
  const auto [after, read_minor] = std::from_chars(colon + 1, end, minor_number);
  if (read_minor != std::errc() || after != end) return std::nullopt;
  return makedev(major_number, minor_number);
}

// The consoles that the kernel writes to (and, on a serial console, reads a login from), named as in
// "tty0 ttyS0"; without the list there are none.
std::expected<bool, std::string> is_kernel_console(dev_t device, const std::filesystem::path& sys) {
  const auto classes = sys / "class/tty";
  const auto active = read_kernel_file(AT_FDCWD, (classes / "console/active").string());
  // A missing active file means there are no consoles, not a failure.
  if (!active && active.error() == ENOENT) return false;
  if (!active) return std::unexpected(cannot_read(classes / "console/active", active.error()));
  std::istringstream names(*active);
  for (std::string name; names >> name;) {
    // Each name is joined as one path component; a name holding '/', or one that is "." or "..",
    // would point at another folder, so the whole check fails.
    if (name.find('/') != std::string::npos || name == "." || name == "..") {
      return std::unexpected("the console \"" + name + "\" names no device");
    }
    const auto number_file = classes / name / "dev";
    const auto number = read_kernel_file(number_file);
    if (!number) return std::unexpected(number.error());
    const auto console = device_number(*number);
    if (!console) return std::unexpected(number_file.string() + " holds no device number");
    if (*console == device) return true;
  }
  return false;
}

// The device number as /proc/<pid>/stat shows a process's controlling terminal: 32 bits, printed
// as a signed number.
std::uint32_t stat_tty_number(dev_t device) {
  const std::uint64_t major_number = major(device), minor_number = minor(device);
  // Low 8 minor bits, then the major from bit 8, then the higher minor bits from bit 20: device
  // 4:64 gives 64 | 1024 = 1088, and 136:300 gives 44 | 34816 | 1048576 = 1083436.
  return static_cast<std::uint32_t>((minor_number & 0xff) | (major_number << 8) | ((minor_number & ~0xffull) << 12));
}

std::optional<std::uint32_t> controlling_terminal_in(std::string_view stat) {
  // The command name in parentheses may contain spaces or ')', so fields are read only after the
  // last ')'.
  const auto name_end = stat.rfind(')');
  if (name_end == std::string_view::npos) return std::nullopt;
  std::istringstream fields{std::string(stat.substr(name_end + 1))};
  std::string state;
  long long parent = 0, group = 0, session = 0, tty = 0;
  // After the name come state, parent, process group, session and the controlling terminal number,
  // in that order.
  if (!(fields >> state >> parent >> group >> session >> tty)) return std::nullopt;
  // The number is printed signed; truncating it to 32 bits puts it in the same form as
  // stat_tty_number.
  return static_cast<std::uint32_t>(tty);
}

struct CloseListing {
  void operator()(DIR* listing) const { ::closedir(listing); }
};

// A process entry that cannot be read might be the one holding the terminal, so it answers "held";
// only a process that ended while the folder was read holds nothing.
std::expected<bool, std::string> is_controlling_terminal_of_a_process(dev_t device, const std::filesystem::path& proc) {
  const int fd = ::open(proc.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // fdopendir takes over the descriptor only on success; when it fails, the descriptor is closed
  // below.
  std::unique_ptr<DIR, CloseListing> listing(fd >= 0 ? ::fdopendir(fd) : nullptr);
  if (!listing) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    return std::unexpected("cannot list " + proc.string() + ": " + reason_of(error));
  }
  const auto wanted = stat_tty_number(device);
  // errno is cleared before each readdir, so a null entry with errno still 0 means the end and a
  // nonzero errno means failure.
  for (errno = 0; const dirent* entry = ::readdir(listing.get()); errno = 0) {
    const std::string_view pid = entry->d_name;
    // Only all-digit names are processes; entries such as "self" are skipped.
    if (pid.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const std::string stat_name = std::string(pid) + "/stat";
    // The stat file is opened relative to the listing's own descriptor.
    const auto stat = read_kernel_file(::dirfd(listing.get()), stat_name);
    // ENOENT or ESRCH means the process ended between listing and reading.
    if (!stat && (stat.error() == ENOENT || stat.error() == ESRCH)) continue;
    // Any other error, such as a permission error, fails the whole check, which the caller treats
    // as "in use".
    if (!stat) return std::unexpected(cannot_read(proc / stat_name, stat.error()));
    const auto tty = controlling_terminal_in(*stat);
    if (!tty) return std::unexpected((proc / stat_name).string() + " is not a process status");
    // The first process found with this terminal ends the scan.
    if (*tty == wanted) return true;
  }
  if (errno != 0) return std::unexpected("cannot list " + proc.string() + ": " + reason_of(errno));
  return false;
}

// Why a character device may not be opened as a free serial line, or nothing when it may.
std::optional<std::string> device_refusal(std::string_view path, dev_t device, const KernelFolders& kernel) {
  // The driver check runs first, so the console check and the process scan run only for serial and
  // pty:slave devices. A check that cannot be done also refuses the device.
  const auto serial = is_serial_line_device(device, kernel.proc);
  if (!serial) return quoted(path) + " cannot be checked as a serial line: " + serial.error();
  if (!*serial) return quoted(path) + " is a device, not a serial line";
  const auto console = is_kernel_console(device, kernel.sys);
  if (!console) return quoted(path) + " counts as a console, as the consoles cannot be checked: " + console.error();
  if (*console) return quoted(path) + " is a console of the kernel, not a free serial line";
  const auto held = is_controlling_terminal_of_a_process(device, kernel.proc);
  if (!held) return quoted(path) + " counts as in use, as its users cannot be checked: " + held.error();
  if (*held) return quoted(path) + " is the terminal of a running session, not a free serial line";
  return std::nullopt;
}

std::expected<void, std::string> make_raw_8n1(int fd, speed_t speed) {
  termios settings{};
  if (tcgetattr(fd, &settings) != 0) return std::unexpected(std::string("cannot read the line settings: ") + std::strerror(errno));
  // cfmakeraw turns off echo, line editing and character translation.
  cfmakeraw(&settings);
  // The bits are set explicitly to 8 data bits, no parity, one stop bit and no hardware flow
  // control. CLOCAL ignores the modem control lines, and CREAD turns the receiver on.
  settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  // Without software flow control, XON and XOFF characters arrive as ordinary data.
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (cfsetispeed(&settings, speed) != 0 || cfsetospeed(&settings, speed) != 0 ||
      tcsetattr(fd, TCSANOW, &settings) != 0) {
    return std::unexpected(std::string("cannot set the line: ") + std::strerror(errno));
  }
  // Discards anything received or queued before the new settings took effect.
  tcflush(fd, TCIOFLUSH);
  return {};
}

std::string kind_of(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

}  // namespace

// Uses the same table as open_terminal, so a rate accepted here also passes the speed check there.
bool is_supported_baud_rate(double rate) { return speed_of(rate).has_value(); }

std::expected<files::Descriptor, std::string> open_terminal(std::string_view path, double baud_rate,
                                                           const KernelFolders& kernel) {
  const auto speed = speed_of(baud_rate);
  if (!speed) {
    return std::unexpected("baud rate " + number_text(baud_rate) +
                           " is not supported; use a standard rate from 50 to 4000000, such as 9600 or 115200");
  }
  // A NUL would cut the path short when it is passed to open as a C string.
  if (path.find('\0') != std::string_view::npos) return std::unexpected(std::string("serial device path holds a NUL character"));
  // Requiring an absolute path makes the result independent of the working directory.
  if (!path.starts_with('/')) return std::unexpected("serial device path must be absolute: " + quoted(path));

  // The node is looked at through a path-only descriptor, which opens no device, and only a serial
  // line is then opened through that same descriptor: opening some devices has effects of its own.
  const std::string name(path);
  const files::Descriptor node(::open(name.c_str(), O_PATH | O_CLOEXEC));
  if (!node) return std::unexpected("cannot open serial device " + quoted(path) + ": " + std::strerror(errno));
  struct stat status {};
  // fstat works on an O_PATH descriptor and opens no device.
  if (fstat(node.get(), &status) != 0) return std::unexpected("cannot open serial device " + quoted(path) + ": " + std::strerror(errno));
  // For example, a plain file is refused with "\"/tmp/x\" is a regular file, not a serial line".
  if (!S_ISCHR(status.st_mode)) return std::unexpected(quoted(path) + " is " + kind_of(status.st_mode) + ", not a serial line");
  if (auto refusal = device_refusal(path, status.st_rdev, kernel)) return std::unexpected(std::move(*refusal));
  // Reopening through /proc/self/fd reaches the very inode that was examined, even if the path has
  // been replaced in the meantime.
  const std::string reopen = "/proc/self/fd/" + std::to_string(node.get());
  // O_NOCTTY keeps the line from becoming this process's controlling terminal; O_NONBLOCK gives
  // the non-blocking descriptor that SerialLine::open requires.
  files::Descriptor line(::open(reopen.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!line) return std::unexpected("cannot open serial device " + quoted(path) + ": " + std::strerror(errno));
  struct stat opened {};
  // Confirms that the opened device is the one that was checked and that it is a terminal.
  if (fstat(line.get(), &opened) != 0 || opened.st_rdev != status.st_rdev || !isatty(line.get())) {
    return std::unexpected(quoted(path) + " is not a terminal device");
  }
  // Two readers of one line would each get part of every answer.
  if (flock(line.get(), LOCK_EX | LOCK_NB) != 0) return std::unexpected(quoted(path) + " is in use");
  if (auto raw = make_raw_8n1(line.get(), *speed); !raw) return std::unexpected(quoted(path) + ": " + raw.error());
  // The lock lasts as long as the returned descriptor stays open.
  return line;
}

}  // namespace zel::serial
