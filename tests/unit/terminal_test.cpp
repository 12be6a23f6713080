#include "serial/terminal.hpp"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "temp_folder.hpp"

namespace zel::serial {
namespace {

using ::testing::HasSubstr;

/// A pseudo-terminal pair; the slave's path is what the page would name.
struct PtyPair {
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
  EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(settings.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);
  EXPECT_TRUE(fcntl(line->get(), F_GETFL) & O_NONBLOCK);
  EXPECT_TRUE(fcntl(line->get(), F_GETFD) & FD_CLOEXEC);
}

TEST(OpenTerminal, RefusesWhatIsNotAFreeSerialLine) {
  zel::testing::TempFolder temp;
  zel::testing::write_file(temp / "file", "not a line");
  ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
  const std::string folder = temp.path().string();
  const std::pair<std::string, std::string> cases[] = {
      {(temp / "file").string(), "is a regular file, not a serial line"},
      {folder, "is a folder, not a serial line"},
      {"/dev/null", "is a device that is not a serial line"},
      {"/dev/ptmx", "is a device that is not a serial line"},
      {(temp / "fifo").string(), "is not a serial device, not a serial line"},
      {(temp / "missing").string(), "No such file or directory"},
      {"dev/ttyUSB0", "serial device path must be absolute"},
      {std::string("/dev/null\0/dev/pts/0", 20), "holds a NUL character"},
  };
  for (const auto& [path, reason] : cases) {
    const auto line = open_terminal(path, 9600);
    ASSERT_FALSE(line) << path;
    EXPECT_THAT(line.error(), HasSubstr(reason)) << path;
  }
}

TEST(OpenTerminal, RefusesALineThatIsAlreadyOpen) {
  PtyPair pty;
  auto first = open_terminal(pty.slave_path, 9600);
  ASSERT_TRUE(first) << first.error();
  const auto second = open_terminal(pty.slave_path, 9600);
  ASSERT_FALSE(second);
  EXPECT_THAT(second.error(), HasSubstr("is in use"));
  first->reset();
  EXPECT_TRUE(open_terminal(pty.slave_path, 9600));
}

TEST(OpenTerminal, RefusesBaudRatesThatAreNotStandard) {
  PtyPair pty;
  for (const double rate : {0.0, -9600.0, 12345.0, 9600.5, 1e300, std::nan("")}) {
    const auto line = open_terminal(pty.slave_path, rate);
    ASSERT_FALSE(line) << rate;
    EXPECT_THAT(line.error(), HasSubstr("is not supported")) << rate;
  }
  for (const double rate : {1200.0, 115200.0, 921600.0}) EXPECT_TRUE(open_terminal(pty.slave_path, rate)) << rate;
}

// A terminal window's shell reads its keystrokes from its terminal; the page must not read them too.
TEST(OpenTerminal, RefusesTheTerminalOfARunningSession) {
  PtyPair pty;
  const pid_t session_leader = fork();
  ASSERT_GE(session_leader, 0);
  if (session_leader == 0) {
    setsid();
    const int terminal = ::open(pty.slave_path.c_str(), O_RDWR);  // the first terminal a leader opens becomes its own
    if (terminal < 0) _exit(1);
    pause();
    _exit(0);
  }
  const auto stat_path = "/proc/" + std::to_string(session_leader) + "/stat";
  bool has_terminal = false;
  for (int tries = 0; tries < 200 && !has_terminal; ++tries) {
    std::ifstream stat(stat_path);
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string state;
    long long parent = 0, group = 0, session = 0, tty = 0;
    has_terminal = (fields >> state >> parent >> group >> session >> tty) && tty != 0;
    if (!has_terminal) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto line = open_terminal(pty.slave_path, 9600);
  kill(session_leader, SIGKILL);
  waitpid(session_leader, nullptr, 0);
  ASSERT_TRUE(has_terminal);
  ASSERT_FALSE(line);
  EXPECT_THAT(line.error(), HasSubstr("is the terminal of a running session"));
}

}  // namespace
}  // namespace zel::serial
