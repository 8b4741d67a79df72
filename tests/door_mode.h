// SPDX-License-Identifier: MIT
// What the tests of quote-door as a BBS runs it share: a quote file, the
// screens a caller gets, and quote-door started with a drop file.
#ifndef TESTS_DOOR_MODE_H
#define TESTS_DOOR_MODE_H

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/drop_files.h"
#include "tests/program.h"
#include "tests/test_platform.h"
#include "tests/test_support.h"

namespace testing_support {

// The socket's number in the door on POSIX, as the drop file names it.
inline constexpr int CallerFd = 5;
inline const std::string Colored = "\x1b[1;37m  Be brief.\x1b[1;30m -- Anon\r\n\r\n" +
                                   std::string(31, ' ') +
                                   "\x1b[0;37m[ \x1b[0;31mPRESS ANY KEY\x1b[0;37m ]";
inline const std::string Plain =
    "  Be brief. -- Anon\r\n\r\n" + std::string(31, ' ') + "[ PRESS ANY KEY ]";

class DoorModeTest : public ::testing::Test {
 protected:
  void SetUp() override { quotes = plugin_path(dir.write("q.txt", "Be brief. -- Anon\n")); }

  // quote-door with this drop file, under its format's name, and these
  // options before the label and path.
  Launch launch(const std::string &drop_file, std::vector<std::string> options = {}) {
    const char *name = drop_file.starts_with("COM") ? "DOOR.SYS" : "door32.sys";
    // Code page 437 as it is: the screens above are exact bytes, which asking
    // the caller's terminal would precede (door_probe_test.cc asks it).
    std::vector<std::string> args = {QUOTE_DOOR_PATH, "-D", dir.write(name, drop_file),
                                     "--charset=cp437"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"L", quotes});
    return {.args = args, .env = {"NO_COLOR"}};
  }

  // A DOOR32.SYS that names the caller's socket.
  static std::string door32_for(const SocketSession &caller, Door32Sys fields = {}) {
    fields.handle = caller.handle();
    return door32_sys(fields);
  }

  // A caller who types nothing, once for each limit that may apply: the
  // caller's socket with --timeout, and on the standard streams the time
  // left, and that time and --timeout capping each other.
  struct IdleRun {
    int seconds;  // the limit that applies
    Finished end;
    std::chrono::steady_clock::duration took;
  };
  std::vector<IdleRun> idle_runs() {
    struct Case {
      std::string drop_file;  // empty: a DOOR32.SYS that names the caller's socket
      std::vector<std::string> options;
      int seconds;
    } cases[] = {
        {"", {"--timeout", "1"}, 1},
        {door_sys({.seconds = "2", .graphics = "GR"}), {}, 2},  // the time left, in seconds
        {door_sys({.seconds = "1", .graphics = "GR"}), {"--timeout", "100"}, 1},  // caps --timeout
        {door_sys({.seconds = "100", .graphics = "GR"}), {"--timeout=1"}, 1},
    };
    std::vector<IdleRun> runs;
    for (const auto &c : cases) {
      bool on_stdio = !c.drop_file.empty();
      SocketSession caller(on_stdio ? 0 : CallerFd);
      auto started = std::chrono::steady_clock::now();
      caller.start(launch(on_stdio ? c.drop_file : door32_for(caller), c.options));
      Finished end = caller.finish(std::chrono::seconds(20));
      runs.push_back({c.seconds, end, std::chrono::steady_clock::now() - started});
    }
    return runs;
  }

  TempDir dir;
  std::string quotes;
};

}  // namespace testing_support

#endif
