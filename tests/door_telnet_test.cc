// SPDX-License-Identifier: MIT
// quote-door speaking telnet: on a BBS's socket, serving a connection by
// itself, and behind real socket servers on 127.0.0.1.
#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/drop_files.h"
#include "tests/program_posix.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing_support::Finished;
using testing_support::Launch;
using testing_support::SocketSession;
using testing_support::TempDir;

constexpr int CallerFd = 5;
const std::string Spaces31(31, ' ');
const std::string Door = QUOTE_DOOR_PATH;

// IAC and the commands a client sends.
const std::string WillNaws = "\xff\xfb\x1f", DoTtype = "\xff\xfd\x18", WillTtype = "\xff\xfb\x18";
const std::string DoEcho = "\xff\xfd\x01", DontEcho = "\xff\xfe\x01", DoSga = "\xff\xfd\x03";
const std::string DoBinary = "\xff\xfd\x00"s, WillBinary = "\xff\xfb\x00"s;
const std::string NawsSize = "\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s;
const std::string TtypeIs =
    "\xff\xfa\x18\x00"
    "ANSI\xff\xf0"s;
// What quote-door asks for when it serves a connection: character mode and
// 8-bit data, then the window size, and with --charset=auto the terminal
// type before it.
const std::string Asked = "\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00"s;
const std::string DoNaws = "\xff\xfd\x1f";
const std::string AskedForAuto = Asked + DoTtype + DoNaws;
// The probe of the caller's terminal, and its erasure.
const std::string Probe = "\x1b[s\x1b[6n\xc3\xa4\x1b[6n\x1b[999C\x1b[6n";
const std::string Erase = "\x1b[u\x1b[K";

class DoorTelnetTest : public ::testing::Test {
 protected:
  void SetUp() override { quotes = dir.write("q.txt", "Caf\xff ok -- Anon\n"); }

  // Code page 437 as it is, so that no probe of the caller's terminal comes
  // before the exact bytes below (expect_a_telnet_caller_served has one).
  Launch bbs_socket() {
    return {.args = {Door, "--charset=cp437", "-D",
                     dir.write("door32.sys",
                               testing_support::door32_sys({.handle = std::to_string(CallerFd)})),
                     "L", quotes}};
  }
  Launch served() { return {.args = {Door, "--charset=cp437", "--telnet", "L", quotes}}; }
  // quote-door --telnet behind systemd-socket-activate on 127.0.0.1:port,
  // each connection handed over as systemd's Accept=yes does.
  pid_t serve_activated(int port) {
    return testing_support::start_program(
        {.args = {"/usr/bin/systemd-socket-activate", "--accept", "--inetd", "-l",
                  "127.0.0.1:" + std::to_string(port), Door, "--telnet", "L", quotes}},
        (dir.path() / "activate.out").string(), (dir.path() / "activate.err").string());
  }

  TempDir dir;
  std::string quotes;
};

// The quote as sent: CR LF line ends, and the data byte 255 doubled.
const std::string Shown = "\x1b[1;37m  Caf\xff\xff ok\x1b[1;30m -- Anon\r\n\r\n" + Spaces31 +
                          "\x1b[0;37m[ \x1b[0;31mPRESS ANY KEY\x1b[0;37m ]";

TEST_F(DoorTelnetTest, OnABbsSocketNegotiationIsNoKeyAndIsNotAnswered) {
  SocketSession caller(bbs_socket(), CallerFd, WillNaws + NawsSize);
  ASSERT_TRUE(caller.wait_for("KEY\x1b[0;37m ]", 10s)) << caller.screen();
  caller.type(DoEcho + WillTtype + TtypeIs + "\xff\xf1");  // and a NOP
  caller.read_for(600ms);
  EXPECT_TRUE(caller.running()) << "a negotiation ended the wait";
  caller.type("\r\n");  // after the guard on Enter
  Finished end = caller.finish(10s);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.out, Shown + "\r\n\x1b[0m") << "the BBS's negotiation is answered by no one";
}

TEST_F(DoorTelnetTest, EnterIsOneKeyAndItsTailIsNone) {
  struct Case {
    std::string typed;
    bool ends;
  } cases[] = {
      {"\r\n", true}, {"\r"s + '\0', true}, {"\r", true},       {"x", true},
      {"\n", false},  {"\0"s, false},       {"\xff\xff", true},  // IAC IAC: the key 255
  };
  for (const auto &c : cases) {
    SocketSession caller(bbs_socket(), CallerFd);
    ASSERT_TRUE(caller.wait_for("KEY\x1b[0;37m ]", 10s)) << caller.screen();
    caller.read_for(600ms);  // past the guard on an Enter pressed before the prompt
    caller.type(c.typed);
    // A lone CR ends the wait once no tail has come for 200 ms.
    auto until = std::chrono::steady_clock::now() + 1s;
    while (caller.running() && std::chrono::steady_clock::now() < until) caller.read_for(50ms);
    EXPECT_EQ(caller.running(), !c.ends) << testing::PrintToString(c.typed);
    if (!c.ends) caller.type("k");
    EXPECT_EQ(caller.finish(10s).exit_code, 0);
  }
}

TEST_F(DoorTelnetTest, ServingItselfAsksForCharacterModeAndRefusesTheRest) {
  SocketSession caller(served(), 0, WillNaws + DoTtype);
  ASSERT_TRUE(caller.wait_for("KEY\x1b[0;37m ]", 10s)) << caller.screen();
  EXPECT_TRUE(caller.screen().starts_with(Asked + DoNaws))
      << testing::PrintToString(caller.screen());
  // NAWS, which the door asked for, is agreed; TTYPE, which the client asks
  // the door to send, is refused at once: then the quote.
  EXPECT_NE(caller.screen().find(Asked + DoNaws + "\xff\xfc\x18\x1b[1;37m  Caf"), std::string::npos)
      << testing::PrintToString(caller.screen());
  // The client agrees: nothing more is said about these options.
  size_t before = caller.screen().size();
  caller.type(DoEcho + DoSga + DoBinary + WillBinary);
  caller.read_for(300ms);
  EXPECT_EQ(caller.screen().size(), before)
      << testing::PrintToString(caller.screen().substr(before));
  EXPECT_TRUE(caller.running());
  caller.type("k");
  Finished end = caller.finish(10s);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_TRUE(end.out.ends_with(Shown + "\r\n\x1b[0m"));
}

// A caller gone before the first byte: the served connection's opening meets
// a broken pipe, and the run ends quietly with status 0, not by SIGPIPE.
TEST_F(DoorTelnetTest, ACallerGoneBeforeTheOpeningEndsTheRunQuietly) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  close(out[0]);
  pid_t child = fork();
  ASSERT_GE(child, 0) << "fork failed";
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(null, 2);
    signal(SIGPIPE, SIG_DFL);  // as a BBS starts its doors
    execl(Door.c_str(), Door.c_str(), "--telnet", "--no-wait", "L", quotes.c_str(), nullptr);
    _exit(127);
  }
  close(out[1]);
  int status = 0;
  auto until = std::chrono::steady_clock::now() + testing_support::scaled(10s);
  pid_t ended = 0;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < until)
    usleep(10000);
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the run did not end";
  }
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A client whose terminal does not answer the probe: its terminal type
// says the character set, its window size the width.
TEST_F(DoorTelnetTest, ServingItselfTakesTheClientsTerminalTypeAndWidth) {
  struct Case {
    std::string type;
    std::string shown;  // the quote's first line at 12 columns
  } cases[] = {
      {"xterm-256color", "  Caf\xc3\xa1 ok --\r\n  Anon"},
      {"ANSI", "  Caf\xa0 ok --\r\n  Anon"},
  };
  for (const auto &c : cases) {
    SocketSession caller({.args = {Door, "--color=never", "--telnet", "L",
                                   dir.write("q.txt", "Caf\xa0 ok -- Anon\n")}},
                         0);
    ASSERT_TRUE(caller.wait_for(AskedForAuto + Probe, 10s))
        << testing::PrintToString(caller.screen());
    caller.type(WillTtype + "\xff\xfa\x18\x00"s + c.type + "\xff\xf0" + WillNaws +
                "\xff\xfa\x1f\x00\x0c\x00\x18\xff\xf0"s);
    ASSERT_TRUE(caller.wait_for("KEY ]", 10s)) << testing::PrintToString(caller.screen());
    caller.type("k");
    Finished end = caller.finish(10s);
    EXPECT_EQ(end.exit_code, 0);
    // The type was asked for (IAC SB TTYPE SEND), then the quote within 12 columns.
    EXPECT_NE(end.out.find(Probe + "\xff\xfa\x18\x01\xff\xf0"s + Erase + c.shown + "\r\n"),
              std::string::npos)
        << testing::PrintToString(end.out);
  }
}

TEST_F(DoorTelnetTest, ARefusedOptionDoesNotLoop) {
  SocketSession caller(served(), 0);
  ASSERT_TRUE(caller.wait_for("KEY\x1b[0;37m ]", 10s)) << caller.screen();
  caller.type(DontEcho);
  caller.read_for(300ms);
  size_t after_refusal = caller.screen().size();
  caller.read_for(300ms);
  EXPECT_EQ(caller.screen().size(), after_refusal) << "the negotiation goes on by itself";
  EXPECT_TRUE(caller.running());
  caller.type("k");
  EXPECT_EQ(caller.finish(10s).exit_code, 0);
}

// A client of a TCP port on 127.0.0.1, reading with a time bound.
class TcpClient {
 public:
  explicit TcpClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The server may still be starting: a few tries, each bounded.
    for (int tries = 0; tries < 50; ++tries) {
      if (connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) return;
      usleep(100000);
    }
    close(fd_);
    fd_ = -1;
  }
  ~TcpClient() {
    if (fd_ >= 0) close(fd_);
  }
  bool connected() const { return fd_ >= 0; }
  void send(const std::string &bytes) {
    if (::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) ADD_FAILURE() << "send";
  }
  // Reads until text has come, or the server closes (then closed is set).
  bool wait_for(const std::string &text, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (received.find(text) == std::string::npos && !closed) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd ready = {fd_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      char buffer[4096];
      ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0)
        closed = true;
      else
        received.append(buffer, static_cast<size_t>(got));
    }
    return received.find(text) != std::string::npos;
  }
  // Reads until the server closes the connection.
  bool wait_closed(std::chrono::milliseconds limit) {
    wait_for(std::string(1, '\x01') + "never", limit);
    return closed;
  }
  // Reads until the server closes: true when it closed cleanly (the end of
  // the stream, a FIN), false when it reset the connection or the time ran out.
  bool read_to_clean_end(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (int reads = 0; reads < 100000 && std::chrono::steady_clock::now() < deadline; ++reads) {
      pollfd ready = {fd_, POLLIN, 0};
      if (poll(&ready, 1, 50) <= 0) continue;
      char buffer[4096];
      ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
      if (got <= 0) {
        closed = true;
        return got == 0;
      }
      received.append(buffer, static_cast<size_t>(got));
    }
    return false;
  }

  std::string received;
  bool closed = false;

 private:
  int fd_ = -1;
};

// A caller in a telnet client on a code page 437 terminal of 80 columns:
// answers the server's requests and its terminal's probe, sees the quote
// with CR LF line ends, its bytes as they are, and ends it with one key.
void expect_a_telnet_caller_served(int port) {
  TcpClient client(port);
  ASSERT_TRUE(client.connected()) << "nothing listens on port " << port;
  ASSERT_TRUE(client.wait_for(AskedForAuto + Probe, 10s))
      << testing::PrintToString(client.received);
  // "\xc3\xa4" took two columns; the move to column 999 stopped at 80.
  client.send(DoEcho + DoSga + DoBinary + WillBinary + WillNaws + NawsSize +
              "\xff\xfc\x18\x1b[3;1R\x1b[3;3R\x1b[3;80R");
  ASSERT_TRUE(client.wait_for("KEY\x1b[0;37m ]", 10s)) << testing::PrintToString(client.received);
  EXPECT_EQ(std::regex_search(client.received, std::regex("[^\r]\n")), false) << "a bare LF";
  client.send("k");
  EXPECT_TRUE(client.wait_closed(10s)) << "one key ends the connection";
  // Every answer agrees with what was asked: nothing more is negotiated.
  EXPECT_EQ(client.received, AskedForAuto + Probe + Erase + Shown + "\r\n\x1b[0m")
      << testing::PrintToString(client.received);
}

// The port that a server logged it listens on, read from its log file.
int logged_port(const std::string &log, std::chrono::milliseconds limit) {
  std::regex listening(R"(listening on AF=2 127\.0\.0\.1:(\d+))");
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch match;
    if (std::regex_search(text, match, listening)) return std::stoi(match[1]);
    usleep(20000);
  }
  return -1;
}

// A port that nothing listens on now.
int free_port() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

// In CI the servers must be there; elsewhere a missing one skips its test.
bool have(const char *tool) {
  bool found = access(tool, X_OK) == 0;
  if (!found && std::getenv("CI")) ADD_FAILURE() << tool << " is missing";
  return found;
}

TEST_F(DoorTelnetTest, ServedThroughSocat) {
  if (!have("/usr/bin/socat")) GTEST_SKIP() << "socat is not installed";
  std::string log = (dir.path() / "socat.log").string();
  // One connection, on a port the system picks, logged with -d -d.
  pid_t server = testing_support::start_program(
      {.args = {"/usr/bin/socat", "-d", "-d", "TCP-LISTEN:0,bind=127.0.0.1",
                "EXEC:" + Door + " --telnet L " + quotes}},
      (dir.path() / "socat.out").string(), log);
  ASSERT_GT(server, 0);
  int port = logged_port(log, 10s);
  if (port > 0) expect_a_telnet_caller_served(port);
  Finished end = testing_support::wait_program(server, std::chrono::steady_clock::now() + 10s);
  EXPECT_GT(port, 0) << "socat logged no port";
  EXPECT_FALSE(end.timed_out);
  EXPECT_EQ(end.exit_code, 0);
}

// The example script, with the built program first on its PATH: it serves a
// connection; on a port already taken it ends at once with an error. Started
// as root it would serve as nobody, who may not read this test's folder: it is
// told to serve as the test's own user and group (the installed package's
// check runs it as nobody).
TEST_F(DoorTelnetTest, TheTcpserverExampleServesAConnection) {
  if (!have("/usr/bin/tcpserver")) GTEST_SKIP() << "tcpserver (ucspi-tcp) is not installed";
  std::string script = std::string(QUOTE_DOOR_EXAMPLES) + "/tcpserver.sh";
  const passwd *user = getpwuid(geteuid());
  const group *own_group = getgrgid(getegid());
  ASSERT_NE(user, nullptr);
  ASSERT_NE(own_group, nullptr);
  std::string as_user = std::string("QUOTE_DOOR_USER=") + user->pw_name;
  std::string as_group = std::string("QUOTE_DOOR_GROUP=") + own_group->gr_name;
  auto on_port = [&](int port) {
    return Launch{
        .args = {script, "L", quotes},
        .env = {"PATH=" + std::filesystem::path(Door).parent_path().string() + ":/usr/bin:/bin",
                "QUOTE_DOOR_ADDRESS=127.0.0.1", "QUOTE_DOOR_PORT=" + std::to_string(port), as_user,
                as_group}};
  };
  int port = free_port();
  ASSERT_GT(port, 0);
  pid_t server = testing_support::start_program(on_port(port), (dir.path() / "tcp.out").string(),
                                                (dir.path() / "tcp.err").string());
  ASSERT_GT(server, 0);
  expect_a_telnet_caller_served(port);
  // It serves on until stopped: this test started it, and stops it.
  testing_support::wait_program(server, std::chrono::steady_clock::now() + 200ms);

  int taken = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  ASSERT_EQ(listen(taken, 1), 0);
  ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr *>(&address), &size), 0);
  Launch busy = on_port(ntohs(address.sin_port));
  busy.input_from_dev_null = true;
  Finished refused = testing_support::run_program(busy);
  close(taken);
  EXPECT_FALSE(refused.timed_out);
  EXPECT_NE(refused.exit_code, 0);
  EXPECT_NE(refused.err.find("unable to bind"), std::string::npos) << refused.err;
}

// A line-mode client sends the key with its Enter, and its caller types on:
// the door reads what is left before it closes, so that the caller gets every
// byte of the screen and a clean end (a FIN), not a reset. The connection is
// handed over as systemd's Accept=yes does: the TCP socket itself.
TEST_F(DoorTelnetTest, ServingEndsWithAFinWhateverTheCallerSentAfterTheKey) {
  if (!have("/usr/bin/systemd-socket-activate"))
    GTEST_SKIP() << "systemd-socket-activate is not installed";
  int port = free_port();
  ASSERT_GT(port, 0);
  pid_t server = serve_activated(port);
  ASSERT_GT(server, 0);
  {
    TcpClient client(port);
    ASSERT_TRUE(client.connected()) << "nothing listens on port " << port;
    ASSERT_TRUE(client.wait_for("KEY\x1b[0;37m ]", testing_support::scaled(10s)))
        << testing::PrintToString(client.received);
    client.send("k\r\n" + std::string(3000, 'y'));
    EXPECT_TRUE(client.read_to_clean_end(testing_support::scaled(10s)))
        << "the connection was reset, or not closed";
    EXPECT_TRUE(client.received.starts_with(Asked)) << testing::PrintToString(client.received);
    EXPECT_TRUE(client.received.ends_with(Shown + "\r\n\x1b[0m"))
        << testing::PrintToString(client.received);
  }
  // It serves on until stopped: this test started it, and stops it.
  testing_support::wait_program(server, std::chrono::steady_clock::now() + 200ms);
}

TEST_F(DoorTelnetTest, TheSystemdUnitsVerifyAndServeAConnection) {
  if (!have("/usr/bin/systemd-analyze") || !have("/usr/bin/systemd-socket-activate"))
    GTEST_SKIP() << "systemd's tools are not installed";
  // The shipped units, with the built program in place of the installed one.
  for (const char *unit : {"quote-door.socket", "quote-door@.service"}) {
    std::ifstream in(std::string(QUOTE_DOOR_EXAMPLES) + "/" + unit);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << unit;
    dir.write(unit, std::regex_replace(text, std::regex("/usr/bin/quote-door"), Door));
  }
  Finished verify = testing_support::run_program(
      {.args = {"/usr/bin/systemd-analyze", "verify", "quote-door.socket", "quote-door@.service"},
       .input_from_dev_null = true,
       .cwd = dir.path().string()});
  EXPECT_EQ(verify.exit_code, 0) << verify.out << verify.err;

  // One connection as systemd's Accept=yes hands it over.
  int port = free_port();
  ASSERT_GT(port, 0);
  pid_t server = serve_activated(port);
  ASSERT_GT(server, 0);
  expect_a_telnet_caller_served(port);
  // It serves on until stopped: this test started it, and stops it.
  testing_support::wait_program(server, std::chrono::steady_clock::now() + 200ms);
}

}  // namespace
