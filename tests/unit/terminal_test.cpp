/*
 * Tests open_terminal, which opens a serial device path at a baud rate as a raw, nonblocking,
 * close-on-exec line, or refuses it with a message saying why. Pseudo-terminals play the serial
 * lines. KernelFixture builds proc and sys trees that open_terminal reads through KernelFolders
 * instead of the machine's, so each case can lay out its own consoles and process terminals. A
 * forked session leader checks the same refusal against the real kernel.
 */
#include "serial/terminal.hpp"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "temp_folder.hpp"

namespace zel::serial {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

/// A pseudo-terminal pair; the slave's path is what the page would name.
struct PtyPair {
  // The pair keeps its slave descriptor open, so open_terminal always opens a further descriptor
  // on the same line.
  files::Descriptor master, slave;
  std::string slave_path;

  PtyPair() {
    int m = -1, s = -1;
    char name[256] = {};
    EXPECT_EQ(openpty(&m, &s, name, nullptr, nullptr), 0);
    master.reset(m);
    slave.reset(s);
    slave_path = name;
  }
};

TEST(OpenTerminal, OpensAPseudoTerminalAsARaw8N1Line) {
  PtyPair pty;
  auto line = open_terminal(pty.slave_path, 9600);
  ASSERT_TRUE(line) << line.error();
  termios settings{};
  ASSERT_EQ(tcgetattr(line->get(), &settings), 0);
  EXPECT_EQ(cfgetospeed(&settings), B9600);
  EXPECT_EQ(cfgetispeed(&settings), B9600);
  // Raw 8N1 means eight data bits, no parity, one stop bit and no hardware flow control. It also
  // means no canonical input, echo or signal characters, no software flow control or CR
  // translation, and no output processing.
  EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(settings.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);
  // Nonblocking, so a read with nothing waiting returns at once, and close-on-exec, so programs
  // started later do not inherit the line.
  EXPECT_TRUE(fcntl(line->get(), F_GETFL) & O_NONBLOCK);
  EXPECT_TRUE(fcntl(line->get(), F_GETFD) & FD_CLOEXEC);
}

TEST(OpenTerminal, RefusesWhatIsNotASerialLineSayingWhatItIs) {
  zel::testing::TempFolder temp;
  zel::testing::write_file(temp / "file", "not a line");
  ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
  const std::string folder = temp.path().string(), file = (temp / "file").string(), fifo = (temp / "fifo").string(),
                    missing = (temp / "missing").string();
  // Each refusal names the kind of file. /dev/ptmx is a device but not a line, and a relative path
  // is refused by the path check. The last path holds an embedded NUL, which a C string would cut
  // short.
  const std::pair<std::string, std::string> cases[] = {
      {file, "\"" + file + "\" is a regular file, not a serial line"},
      {folder, "\"" + folder + "\" is a folder, not a serial line"},
      {"/dev/null", "\"/dev/null\" is a device, not a serial line"},
      {"/dev/ptmx", "\"/dev/ptmx\" is a device, not a serial line"},
      {fifo, "\"" + fifo + "\" is a pipe, not a serial line"},
      {missing, "cannot open serial device \"" + missing + "\": No such file or directory"},
      {"dev/ttyUSB0", "serial device path must be absolute: \"dev/ttyUSB0\""},
      {std::string("/dev/null\0/dev/pts/0", 20), "serial device path holds a NUL character"},
  };
  for (const auto& [path, reason] : cases) {
    const auto line = open_terminal(path, 9600);
    ASSERT_FALSE(line) << path;
    EXPECT_EQ(line.error(), reason);
  }
}

TEST(OpenTerminal, RefusesALineThatIsAlreadyOpen) {
  PtyPair pty;
  auto first = open_terminal(pty.slave_path, 9600);
  ASSERT_TRUE(first) << first.error();
  const auto second = open_terminal(pty.slave_path, 9600);
  ASSERT_FALSE(second);
  EXPECT_THAT(second.error(), HasSubstr("is in use"));
  // Once the first descriptor is closed, the same path opens again.
  first->reset();
  EXPECT_TRUE(open_terminal(pty.slave_path, 9600));
}

TEST(OpenTerminal, RefusesBaudRatesThatAreNotStandard) {
  PtyPair pty;
  // Zero, negative, non-standard, fractional, huge and NaN rates are each refused with the same
  // wording.
  for (const double rate : {0.0, -9600.0, 12345.0, 9600.5, 1e300, std::nan("")}) {
    const auto line = open_terminal(pty.slave_path, rate);
    ASSERT_FALSE(line) << rate;
    EXPECT_THAT(line.error(), HasSubstr("is not supported")) << rate;
  }
  for (const double rate : {1200.0, 115200.0, 921600.0}) EXPECT_TRUE(open_terminal(pty.slave_path, rate)) << rate;
}

// The kernel's views as open_terminal reads them: the machine's own tty driver table, and consoles
// and processes laid out by each case.
class KernelFixture {
 public:
  // Copies the machine's real tty driver table, which open_terminal checks the device against; the
  // console and process entries start out empty.
  KernelFixture() {
    fs::create_directories(temp_ / "proc/tty");
    fs::create_directories(temp_ / "sys/class/tty/console");
    zel::testing::write_file(temp_ / "proc/tty/drivers", zel::testing::read_file("/proc/tty/drivers"));
  }

  [[nodiscard]] KernelFolders folders() const { return {temp_ / "proc", temp_ / "sys"}; }
  [[nodiscard]] fs::path operator/(std::string_view relative) const { return temp_ / relative; }

  void consoles(std::string_view names) { zel::testing::write_file(temp_ / "sys/class/tty/console/active", names); }

  // Writes the device number as major:minor followed by a newline, the form of the dev files under
  // sys/class/tty.
  void console_device(const std::string& name, dev_t device) {
    fs::create_directories(temp_ / "sys/class/tty" / name);
    zel::testing::write_file(temp_ / "sys/class/tty" / name / "dev",
                             std::to_string(major(device)) + ":" + std::to_string(minor(device)) + "\n");
  }

  // A process entry whose status names `tty` (0: none) as its controlling terminal.
  void process(int pid, unsigned long long tty) {
    // The terminal is the seventh field, after pid, the parenthesized name, state, parent, group
    // and session, and the terminal number is written as an int.
    process_status(pid, std::to_string(pid) + " (agetty) S 1 " + std::to_string(pid) + " " + std::to_string(pid) +
                            " " + std::to_string(static_cast<int>(tty)) + " -1 4194560 0 0 0 0\n");
  }

  // Writes the text unchanged, so a case can supply a status that does not parse.
  void process_status(int pid, std::string_view text) {
    fs::create_directories(temp_ / "proc" / std::to_string(pid));
    zel::testing::write_file(temp_ / "proc" / std::to_string(pid) / "stat", text);
  }

 private:
  zel::testing::TempFolder temp_;
};

// How /proc/<pid>/stat encodes a device number.
unsigned long long stat_number(dev_t device) {
  // For example, makedev(4, 65) gives 65 | (4 << 8) = 1089; any minor bits above the low eight
  // move up past the bits the major takes.
  const unsigned long long major_number = major(device), minor_number = minor(device);
  return (minor_number & 0xff) | (major_number << 8) | ((minor_number & ~0xffull) << 12);
}

TEST(OpenTerminal, RefusesConsolesAndHeldLinesAndWhatCannotBeChecked) {
  PtyPair pty;
  struct stat status {};
  ASSERT_EQ(stat(pty.slave_path.c_str(), &status), 0);
  const dev_t line = status.st_rdev, other_line = makedev(4, 65);
  struct Case {
    std::string name;
    std::function<void(KernelFixture&)> lay_out;
    std::string refusal;  // empty: the line opens
  };
  const auto quoted = "\"" + pty.slave_path + "\"";
  // An entry under proc with no stat file counts as a process that ended and is skipped. A stat
  // that exists but cannot be read or parsed makes the line count as in use. A console list that
  // cannot be read, a console without a device number, and a console named like a path each make
  // the line count as a console.
  const Case cases[] = {
      {"no console list, no process", [](KernelFixture&) {}, ""},
      {"consoles and processes elsewhere",
       [&](KernelFixture& kernel) {
         kernel.consoles("tty0 ttyS1\n");
         kernel.console_device("tty0", makedev(4, 0));
         kernel.console_device("ttyS1", other_line);
         kernel.process(1, 0);
         kernel.process(200, stat_number(other_line));
         // This proc/self has no stat file and must not stop the opening.
         fs::create_directories(kernel / "proc/self");
       },
       ""},
      {"a process that ended while the folder was read",
       [](KernelFixture& kernel) { fs::create_directories(kernel / "proc/300"); }, ""},
      {"the kernel's console",
       [&](KernelFixture& kernel) {
         kernel.consoles("tty0 ttyFIX0\n");
         kernel.console_device("tty0", makedev(4, 0));
         kernel.console_device("ttyFIX0", line);
       },
       quoted + " is a console of the kernel, not a free serial line"},
      {"a console without a device number",
       [](KernelFixture& kernel) { kernel.consoles("ttyGONE\n"); },
       quoted + " counts as a console, as the consoles cannot be checked: cannot read "},
      {"a console list that cannot be read",
       [](KernelFixture& kernel) { fs::create_directories(kernel / "sys/class/tty/console/active"); },
       quoted + " counts as a console, as the consoles cannot be checked: cannot read "},
      {"a console named like a path",
       [](KernelFixture& kernel) { kernel.consoles("../../../../dev\n"); },
       quoted + " counts as a console, as the consoles cannot be checked: the console \"../../../../dev\" names no device"},
      {"the controlling terminal of a process",
       [&](KernelFixture& kernel) {
         kernel.process(1, 0);
         kernel.process(400, stat_number(line));
       },
       quoted + " is the terminal of a running session, not a free serial line"},
      {"a process status that cannot be read",
       [](KernelFixture& kernel) { fs::create_directories(kernel / "proc/500/stat"); },
       quoted + " counts as in use, as its users cannot be checked: cannot read "},
      {"a process status that is not one",
       [](KernelFixture& kernel) { kernel.process_status(600, "600 agetty S 1 600 600"); },
       quoted + " counts as in use, as its users cannot be checked: "},
      {"no driver table",
       [](KernelFixture& kernel) { fs::remove(kernel / "proc/tty/drivers"); },
       quoted + " cannot be checked as a serial line: cannot read "},
  };
  for (const auto& [name, lay_out, refusal] : cases) {
    SCOPED_TRACE(name);
    KernelFixture kernel;
    lay_out(kernel);
    // Passing kernel.folders() makes open_terminal read the fixture's trees instead of the
    // machine's.
    const auto opened = open_terminal(pty.slave_path, 9600, kernel.folders());
    if (refusal.empty()) {
      EXPECT_TRUE(opened) << opened.error();
    } else {
      ASSERT_FALSE(opened);
      // Refusals are matched by how they start, because the operating system's error text follows
      // when a file cannot be read.
      EXPECT_THAT(opened.error(), ::testing::StartsWith(refusal));
    }
  }
}

// A terminal window's shell reads its keystrokes from its terminal; the page must not read them too.
TEST(OpenTerminal, RefusesTheTerminalOfARunningSession) {
  PtyPair pty;
  const pid_t session_leader = fork();
  ASSERT_GE(session_leader, 0);
  if (session_leader == 0) {
    // A new session starts without a controlling terminal.
    setsid();
    const int terminal = ::open(pty.slave_path.c_str(), O_RDWR);  // the first terminal a leader opens becomes its own
    if (terminal < 0) _exit(1);
    pause();
    _exit(0);
  }
  const auto stat_path = "/proc/" + std::to_string(session_leader) + "/stat";
  bool has_terminal = false;
  // Polls the child's stat for up to about two seconds until its terminal field is nonzero. The
  // fields are read after the last ')' because a process name may contain spaces or parentheses.
  for (int tries = 0; tries < 200 && !has_terminal; ++tries) {
    std::ifstream stat(stat_path);
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string state;
    long long parent = 0, group = 0, session = 0, tty = 0;
    has_terminal = (fields >> state >> parent >> group >> session >> tty) && tty != 0;
    if (!has_terminal) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The line is opened while the child still holds it as its terminal. The child is killed and
  // reaped before any assertion, so a failing check does not leave it running.
  const auto line = open_terminal(pty.slave_path, 9600);
  kill(session_leader, SIGKILL);
  waitpid(session_leader, nullptr, 0);
  ASSERT_TRUE(has_terminal);
  ASSERT_FALSE(line);
  EXPECT_THAT(line.error(), HasSubstr("is the terminal of a running session"));
}

}  // namespace
}  // namespace zel::serial
