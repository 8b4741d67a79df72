// SPDX-License-Identifier: MIT
// quote-door --connect: the door connects to a port where the BBS waits for
// it, and serves the caller there; here the BBS is a listener of the test's
// own on 127.0.0.1. Also what a door run refuses without a byte on the
// caller's screen, --telnet=raw on a DOOR32.SYS socket, and --check -D.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/drop_files.h"
#include "tests/loopback_listener.h"
#include "tests/program_posix.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing_support::Finished;
using testing_support::Launch;
using testing_support::Listener;
using testing_support::scaled;
using testing_support::SocketSession;
using testing_support::TempDir;
using testing_support::TerminalSession;
using Clock = std::chrono::steady_clock;

const std::string Door = QUOTE_DOOR_PATH;
constexpr int CallerFd = 5;
const std::string Spaces31(31, ' ');
// The quote as sent on a raw line: CR LF line ends, the byte 255 once.
const std::string Shown = "\x1b[1;37m  Caf\xff ok\x1b[1;30m -- Anon\r\n\r\n" + Spaces31 +
                          "\x1b[0;37m[ \x1b[0;31mPRESS ANY KEY\x1b[0;37m ]";
const std::string AfterKey = "\r\n\x1b[0m";

// A door started without waiting for it, its standard output and error in files.
class StartedDoor {
 public:
  StartedDoor(const Launch &launch, const TempDir &dir)
      : out_((dir.path() / "out").string()), err_((dir.path() / "err").string()) {
    child_ = testing_support::start_program(launch, out_, err_);
    EXPECT_GT(child_, 0) << "the door could not be started";
  }
  Finished finish(std::chrono::milliseconds limit) {
    Finished end;
    if (child_ <= 0) return end;
    end = testing_support::wait_program(child_, Clock::now() + scaled(limit));
    child_ = -1;
    end.out = read(out_);
    end.err = read(err_);
    return end;
  }
  ~StartedDoor() { finish(10s); }

 private:
  static std::string read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string out_, err_;
  pid_t child_ = -1;
};

class DoorConnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quotes = dir.write("q.txt", "Caf\xff ok -- Anon\n");
    unusable = dir.write("door32.sys", testing_support::door32_sys({.handle = "-1"}));
  }
  // A door for the drop file's caller, on the listener's port; code page 437
  // as it is, so that no probe of the caller's terminal comes before the
  // exact bytes these tests expect (door_probe_test.cc asks it).
  Launch door(const std::string &port, std::vector<std::string> options = {}) {
    std::vector<std::string> args = {Door, "--connect", port, "-D", unusable, "--charset=cp437"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"L", quotes});
    return {.args = args};
  }

  TempDir dir;
  std::string quotes, unusable;
};

TEST_F(DoorConnectTest, ServesTheCallerOnTheConnectionRawAndClosesItCleanly) {
  Listener bbs;
  StartedDoor run(door(bbs.port(), {"--timeout", "60"}), dir);
  ASSERT_TRUE(bbs.accept_within(10s));
  ASSERT_TRUE(bbs.wait_for("KEY\x1b[0;37m ]", 10s)) << testing::PrintToString(bbs.got());
  EXPECT_EQ(bbs.got(), Shown) << "the line is raw: 255 goes once, and nothing is negotiated";
  bbs.send("x");
  // What the caller types after the key is the door's to drop, and the door's
  // side ends, with all it sent, before the BBS's does: no reset.
  bbs.send(std::string(3000, 'y'));
  EXPECT_TRUE(bbs.read_to_clean_end(10s)) << "the connection was reset, or not closed";
  EXPECT_EQ(bbs.got(), Shown + AfterKey);
  Finished end = run.finish(10s);
  EXPECT_FALSE(end.timed_out);
  EXPECT_EQ(end.exit_code, 0) << end.err;
  EXPECT_EQ(end.out, "");
  EXPECT_EQ(end.err, "");
}

TEST_F(DoorConnectTest, WithTelnetProxyTheConnectionSpeaksTelnet) {
  Listener bbs;
  StartedDoor run(door(bbs.port(), {"--telnet=proxy"}), dir);
  ASSERT_TRUE(bbs.accept_within(10s));
  ASSERT_TRUE(bbs.wait_for("KEY\x1b[0;37m ]", 10s)) << testing::PrintToString(bbs.got());
  EXPECT_TRUE(bbs.got().starts_with("\x1b[1;37m  Caf\xff\xff ok"))
      << testing::PrintToString(bbs.got());
  std::this_thread::sleep_for(scaled(600ms));  // past the guard on the menu's Enter
  bbs.send("\xff\xf1\r\n");                    // a NOP is no key; the Enter is
  EXPECT_TRUE(bbs.read_to_clean_end(10s));
  EXPECT_EQ(run.finish(10s).exit_code, 0);
}

TEST_F(DoorConnectTest, AHangUpEndsTheRunQuietly) {
  Listener bbs;
  StartedDoor run(door(bbs.port(), {"--timeout", "60"}), dir);
  ASSERT_TRUE(bbs.accept_within(10s));
  ASSERT_TRUE(bbs.wait_for("KEY\x1b[0;37m ]", 10s));
  bbs.hang_up();
  Finished end = run.finish(10s);
  EXPECT_FALSE(end.timed_out) << "a hang-up did not end the run";
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.err, "");
}

TEST_F(DoorConnectTest, TheDeadlineEndsTheRunOfACallerWhoSendsNothingOrIsNeverAccepted) {
  for (bool accepted : {true, false}) {
    SCOPED_TRACE(accepted ? "accepted, silent" : "never accepted");
    Listener bbs;
    auto start = Clock::now();
    StartedDoor run(door(bbs.port(), {"--timeout", "1"}), dir);
    if (accepted) {
      ASSERT_TRUE(bbs.accept_within(10s));
    }
    Finished end = run.finish(10s);
    EXPECT_FALSE(end.timed_out);
    EXPECT_EQ(end.exit_code, 0) << end.err;
    EXPECT_GE(Clock::now() - start, 1s);
    // The handshake completes on loopback without accept: that caller was
    // served, into the connection's queue.
    if (!accepted) {
      ASSERT_TRUE(bbs.accept_within(1s));
    }
    EXPECT_TRUE(bbs.wait_for("KEY\x1b[0;37m ]", 10s)) << testing::PrintToString(bbs.got());
  }
}

TEST_F(DoorConnectTest, AFloodIsReadAsKeysWithinBounds) {
  Listener bbs;
  StartedDoor run(door(bbs.port(), {"--timeout", "60"}), dir);
  ASSERT_TRUE(bbs.accept_within(10s));
  // Typed before the prompt, then again after it: the first after ends the wait.
  std::thread flood([&bbs] {
    for (int i = 0; i < 64 && bbs.try_send(std::string(16384, 'y')); ++i) {
    }
  });
  Finished end = run.finish(20s);
  flood.join();
  EXPECT_FALSE(end.timed_out) << "a flood held the door";
  EXPECT_EQ(end.exit_code, 0) << end.err;
}

TEST_F(DoorConnectTest, TheOptionWinsOverADoor32DescriptorWhichIsLeftAlone) {
  Listener bbs;
  SocketSession handed(CallerFd);
  std::string drop =
      dir.write("live.sys", testing_support::door32_sys({.handle = handed.handle()}));
  handed.start(
      {.args = {Door, "--connect", bbs.port(), "-D", drop, "--charset=cp437", "L", quotes}});
  ASSERT_TRUE(bbs.accept_within(10s));
  ASSERT_TRUE(bbs.wait_for("KEY\x1b[0;37m ]", 10s));
  bbs.send("x");
  EXPECT_TRUE(bbs.read_to_clean_end(10s));
  Finished end = handed.finish(10s);
  EXPECT_EQ(end.exit_code, 0) << end.err;
  EXPECT_EQ(end.out, "") << "the handed descriptor was written to";
  EXPECT_EQ(bbs.got(), Shown + AfterKey);
}

// A value that cannot be an address of the loopback (2), one that cannot be
// reached (1): one line on standard error, and no byte on a caller's pty.
TEST_F(DoorConnectTest, RefusalsSayOneLineAndNothingOnTheCallersScreen) {
  enum class Port { Given, Refusing, ClosingAtOnce };
  struct Row {
    const char *what;
    std::string value;
    Port port;
    int status;
    const char *said;
  } rows[] = {
      {"port 0", "0", Port::Given, 2, "invalid value '0' for '--connect'"},
      {"port 65536", "65536", Port::Given, 2, "invalid value '65536'"},
      {"not loopback", "10.0.0.1:80", Port::Given, 2, "numeric loopback address"},
      {"a host name", "localhost:80", Port::Given, 2, "invalid value 'localhost:80'"},
      {"another IPv6 address", "[::2]:80", Port::Given, 2, "invalid value"},
      {"no port", "127.0.0.1:", Port::Given, 2, "invalid value"},
      {"a port that refuses", "", Port::Refusing, 1, "Connection refused"},
      {"a connection closed at once", "", Port::ClosingAtOnce, 1, "closed at once"},
  };
  for (const Row &row : rows) {
    for (bool on_pty : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (on_pty ? ", on a pty" : ", on pipes"));
      Listener bbs;
      std::string value = row.port == Port::Given ? row.value : bbs.port();
      if (row.port == Port::Refusing) bbs.stop_listening();
      if (row.port == Port::ClosingAtOnce) bbs.close_at_once();
      Launch launch = door(value);
      if (!on_pty) {
        Finished end = testing_support::run_program(launch);
        EXPECT_EQ(end.exit_code, row.status) << end.err;
        EXPECT_NE(end.err.find(row.said), std::string::npos) << end.err;
        EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << end.err;
        EXPECT_EQ(end.out, "");
        continue;
      }
      TerminalSession caller(launch);
      Finished end = caller.finish(10s);
      EXPECT_EQ(end.exit_code, row.status);
      EXPECT_EQ(end.out, "") << "sent to the caller's screen";
    }
  }
}

// A stdio door on a BBS's pty (standard error the pty too): a drop file
// that cannot be used says nothing to the caller.
TEST_F(DoorConnectTest, ARefusedDropFileSaysNothingOnThePty) {
  for (const std::vector<std::string> &options : {std::vector<std::string>{"-D", unusable},
                                                  {"-D", dir.write("empty.sys", "")},
                                                  {"--telnet=proxy", "-D", unusable}}) {
    std::vector<std::string> args = {Door};
    args.insert(args.end(), options.begin(), options.end());
    TerminalSession caller({.args = args});
    Finished end = caller.finish(10s);
    EXPECT_EQ(end.exit_code, 1) << testing::PrintToString(options);
    EXPECT_EQ(end.out, "") << testing::PrintToString(options);
  }
  // Outside a door run a person at a terminal sees the message.
  TerminalSession person({.args = {Door, "--pick", "x"}});
  EXPECT_NE(person.finish(10s).out.find("invalid value 'x'"), std::string::npos);
}

TEST_F(DoorConnectTest, TelnetRawSendsByte255OnceOnADoor32Socket) {
  struct Row {
    std::vector<std::string> options;
    std::string shown;
  } rows[] = {
      {{"--telnet=raw"}, Shown},
      {{}, "\x1b[1;37m  Caf\xff\xff ok"},  // telnet, the comm type's default
      {{"--telnet=raw", "--no-telnet"}, "\x1b[1;37m  Caf\xff\xff ok"},
      {{"--telnet=raw", "--telnet=proxy"}, "\x1b[1;37m  Caf\xff\xff ok"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.options));
    SocketSession caller(CallerFd);
    // Code page 437 as it is, as in door().
    std::vector<std::string> args = {
        Door, "-D",
        dir.write("door32.sys", testing_support::door32_sys({.handle = caller.handle()})),
        "--charset=cp437"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    args.insert(args.end(), {"L", quotes});
    caller.start({.args = args});
    ASSERT_TRUE(caller.wait_for("KEY\x1b[0;37m ]", 10s)) << caller.screen();
    EXPECT_TRUE(caller.screen().starts_with(row.shown)) << testing::PrintToString(caller.screen());
    caller.type("x");
    EXPECT_EQ(caller.finish(10s).exit_code, 0);
  }
}

TEST_F(DoorConnectTest, CheckOfADropFileSaysWhatADoorRunFindsOrWhyItRefuses) {
  struct Row {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> said;  // on standard output, else standard error
  } rows[] = {
      {{"-D", unusable}, 2, {"line 2 of door32.sys is \"-1\", not a descriptor number"}},
      {{"-D", unusable, "--connect", "2000"},
       0,
       {"DOOR32.SYS", "the connection to 127.0.0.1:2000 (--connect); line 2 is not read",
        "colours: yes", "time left: 2760 seconds", "node: 3", "user: ada"}},
      {{"-D", dir.write("DOOR.SYS", testing_support::door_sys({.graphics = "NG"}))},
       0,
       {"DOOR.SYS", "the caller's line: the standard streams", "colours: none", "time left: 600"}},
      {{"-D", dir.write("d32.sys", testing_support::door32_sys({.handle = "7"})), "--telnet=raw"},
       0,
       {"descriptor 7, a raw socket (comm type 2), which here is not open"}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.args));
    std::vector<std::string> args = {Door, "--check", quotes};
    args.insert(args.end(), row.args.begin(), row.args.end());
    Finished end = testing_support::run_program({.args = args});
    EXPECT_EQ(end.exit_code, row.status) << end.out << end.err;
    for (const std::string &said : row.said)
      EXPECT_NE((row.status == 0 ? end.out : end.err).find(said), std::string::npos)
          << said << "\n"
          << end.out << end.err;
    // The quote file is checked after the drop file, as --check alone does.
    if (row.status == 0) {
      EXPECT_NE(end.out.find("q.txt: 1 quote"), std::string::npos) << end.out;
    }
  }
}

}  // namespace
