// SPDX-License-Identifier: MIT
// The caller's line on Windows: the connection on a real loopback socket pair
// and on pipes, the kinds of handle a drop file may name, the console's modes.
#include <winsock2.h>
// After winsock2.h, which must come first.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "caller_line/connection.h"
#include "caller_line/line_system.h"
#include "caller_line/telnet.h"
#include "caller_line/terminal.h"
#include "common/diagnostics.h"
#include "host/host_services.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using door::LineHandle;

// SOCKET is an integer and HANDLE a pointer, so each overload needs its own cast to reach the one
// LineHandle type that the line functions take.
LineHandle line_of(SOCKET socket) { return static_cast<LineHandle>(socket); }
LineHandle line_of(HANDLE handle) { return reinterpret_cast<LineHandle>(handle); }

// A listening socket on 127.0.0.1, on a port the system picks.
SOCKET listening_socket(sockaddr_in &address) {
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  // The chain stops at the first call that fails, so WSAGetLastError still tells of that one. The
  // port is left 0 for bind, and getsockname then writes the one picked into the address, which
  // connect_pair needs to connect. A failure is recorded but does not return, so the result may be
  // INVALID_SOCKET.
  if (listener == INVALID_SOCKET ||
      bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
    ADD_FAILURE() << "cannot listen on 127.0.0.1: " << WSAGetLastError();
  return listener;
}

// Each test makes its sockets and pipes through this fixture, which lists them so that they are
// closed even when an ASSERT leaves the test halfway.
class WindowsLine : public ::testing::Test {
 protected:
  // The tests call socket() themselves before any function of the line has started Winsock. Starts
  // are counted by Winsock, so this one and the line's own do not disturb each other.
  static void SetUpTestSuite() {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }

  // Entries blanked by close() are passed over: closing such a number a second time could hit
  // another handle that has been given it since.
  void TearDown() override {
    for (SOCKET socket : sockets)
      if (socket != INVALID_SOCKET) closesocket(socket);
    for (HANDLE handle : handles)
      if (handle) CloseHandle(handle);
  }

  // The door's end and the caller's of one connection on 127.0.0.1.
  void connect_pair(SOCKET &door_end, SOCKET &caller) {
    // One thread can play both ends: the listener's backlog completes the connect before accept is
    // called.
    sockaddr_in address;
    SOCKET listener = keep(listening_socket(address));
    caller = keep(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    door_end = keep(accept(listener, nullptr, nullptr));
    ASSERT_NE(door_end, INVALID_SOCKET);
  }

  // Both ends are listed for TearDown, so a test that closes one early must do it through close().
  // The size 0 asks for the system's default buffer.
  void make_pipe(HANDLE &read_end, HANDLE &write_end) {
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
    handles.push_back(read_end);
    handles.push_back(write_end);
  }

  // Hands the socket back so that it can wrap the call that makes it. INVALID_SOCKET may be listed
  // too, as TearDown skips it.
  SOCKET keep(SOCKET socket) {
    sockets.push_back(socket);
    return socket;
  }
  // Closes a socket of the test's now, and forgets it.
  void close(SOCKET &socket) {
    // Only the list is blanked. The variable passed in keeps the old number, which is no longer
    // the test's to use.
    closesocket(socket);
    for (SOCKET &kept : sockets)
      if (kept == socket) kept = INVALID_SOCKET;
  }
  void close(HANDLE &handle) {
    CloseHandle(handle);
    for (HANDLE &kept : handles)
      if (kept == handle) kept = nullptr;
  }

  // A socket is passed as both in and out; pipes need one handle for each direction. There is no
  // deadline unless the test sets one.
  static door::Line door_line(LineHandle in, LineHandle out) {
    door::Line line;
    line.in = in;
    line.out = out;
    line.door = true;
    return line;
  }

  // With the deadline 100 ms off, the key wait, or output that no one reads
  // (unread bytes of it), ends by the deadline; only the output that could
  // not go gives the caller up.
  static void expect_the_deadline_to_end(door::Line line, bool output, size_t unread) {
    // The deadline and the time waited are counted from the same start, so an end even slightly
    // before the deadline fails the first check. The 30 s only tell a wait that ended from one
    // that hung, with room for a slow machine.
    auto start = door::Clock::now();
    line.deadline = start + 100ms;
    door::Connection connection(line);
    if (output)
      connection.send(std::string(unread, 'x'));
    else
      EXPECT_EQ(connection.read_key(), HOST_KEY_TIME_UP);
    auto waited = door::Clock::now() - start;
    EXPECT_GE(waited, 100ms) << output;
    EXPECT_LT(waited, 30s) << output;
    // A key wait that runs out leaves the caller there, while output cut short counts as the
    // caller gone, so the expected value is the flag itself.
    EXPECT_EQ(connection.gone(), output) << output;
  }

  static void type(SOCKET caller, const std::string &bytes) {
    ASSERT_EQ(send(caller, bytes.data(), static_cast<int>(bytes.size()), 0),
              static_cast<int>(bytes.size()));
  }
  // What the caller has been sent, given a second at most to come.
  static std::string received(SOCKET caller, size_t size) {
    // Returns as soon as enough bytes came, or with what there is when the time is up, so a
    // shortfall shows in the caller's comparison and not as a hang. A read may bring more than the
    // size asked for, and the surplus is returned too.
    std::string bytes;
    auto until = door::Clock::now() + 1s;
    char chunk[4096];
    while (bytes.size() < size && door::Clock::now() < until) {
      WSAPOLLFD ready = {caller, POLLRDNORM, 0};
      if (WSAPoll(&ready, 1, 100) <= 0) continue;
      int got = recv(caller, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      bytes.append(chunk, static_cast<size_t>(got));
    }
    return bytes;
  }
  // What is left on the door's end of the socket.
  static std::string left_on(SOCKET door_end) {
    char bytes[64];
    WSAPOLLFD ready = {door_end, POLLRDNORM, 0};
    if (WSAPoll(&ready, 1, 1000) <= 0) return "";
    // Peeked, not taken: the bytes are still there afterwards, and a test that goes on with the
    // same socket must receive them itself.
    int got = recv(door_end, bytes, sizeof bytes, MSG_PEEK);
    return got > 0 ? std::string(bytes, static_cast<size_t>(got)) : "";
  }

  // Closed entries stay in place as INVALID_SOCKET here and as nullptr among the handles.
  std::vector<SOCKET> sockets;
  std::vector<HANDLE> handles;
};

TEST_F(WindowsLine, WhatKindOfHandleCanBeACallersLine) {
  SOCKET door_end, caller;
  connect_pair(door_end, caller);
  sockaddr_in address;
  SOCKET listener = keep(listening_socket(address));
  SOCKET unconnected = keep(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  HANDLE read_end, write_end;
  make_pipe(read_end, write_end);
  char path[MAX_PATH], folder[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  // With 0 as its number the call also creates the file, so OPEN_EXISTING finds it below. The
  // delete-on-close flag removes it when TearDown closes the handle.
  ASSERT_NE(GetTempFileNameA(folder, "qd", 0, path), 0u);
  HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  handles.push_back(file);
  // CreateFile opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
  HANDLE folder_handle = CreateFileA(folder, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(folder_handle, INVALID_HANDLE_VALUE);
  handles.push_back(folder_handle);
  struct Case {
    const char *what;
    LineHandle handle;
    const char *why;
  };
  const Case cases[] = {
      {"a connected socket", line_of(door_end), ""},
      {"a listening socket", line_of(listener), "is a listening socket"},
      {"a socket that is not connected", line_of(unconnected), "is a socket that is not connected"},
      {"a pipe", line_of(read_end), ""},
      {"a file", line_of(file), "is a regular file"},
      {"a folder", line_of(folder_handle), "is a folder"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(door::line_system::why_not_a_line(c.handle), c.why) << c.what;
    // The expected answer is read from the label, so a new case must have "socket" in its text
    // exactly when its handle is one.
    EXPECT_EQ(door::line_system::is_socket(c.handle),
              std::string(c.what).find("socket") != std::string::npos)
        << c.what;
    EXPECT_FALSE(door::line_system::is_terminal(c.handle)) << c.what;
    EXPECT_FALSE(door::line_system::ends_lines_itself(c.handle)) << c.what;
  }
  // Closed, each is no longer open: checked at once, before its number is reused.
  LineHandle closed_socket = line_of(caller);
  close(caller);
  // On a closed number getsockopt fails, so it is taken for no socket, and then GetFileType sets
  // an error, which is what tells "is not open" from a handle of unknown type.
  EXPECT_EQ(door::line_system::why_not_a_line(closed_socket), "is not open");
  LineHandle closed_pipe = line_of(write_end);
  close(write_end);
  EXPECT_EQ(door::line_system::why_not_a_line(closed_pipe), "is not open");
}

// A socket is duplicated for the program, which then serves the caller on
// its own handle; a pipe is served as it was inherited.
TEST_F(WindowsLine, TheLineIsMadeTheProgramsOwn) {
  SOCKET door_end, caller;
  connect_pair(door_end, caller);
  HANDLE read_end, write_end;
  make_pipe(read_end, write_end);
  EXPECT_EQ(door::line_system::own_line(line_of(read_end)), line_of(read_end));
  LineHandle own = door::line_system::own_line(line_of(door_end));
  // Must stop the test here: with the same number back, keep would list it twice, and closing the
  // door's end below would close the line as well.
  ASSERT_NE(own, line_of(door_end));
  keep(static_cast<SOCKET>(own));
  EXPECT_EQ(door::line_system::why_not_a_line(own), "");
  // The inherited handle closes with the BBS's end; the line stays.
  close(door_end);
  door::Connection connection(door_line(own, own));
  connection.send("still there\n");
  EXPECT_EQ(received(caller, 12), "still there\n");
  type(caller, "k");
  EXPECT_EQ(connection.read_key(), 'k');
}

TEST_F(WindowsLine, ASocketGetsItsBytesAsTheyAreAndLfAsCrLfWhenAsked) {
  SOCKET door_end, caller;
  connect_pair(door_end, caller);
  // Both passes share one connection, so the first must drain its 10 bytes before the second
  // sends. With crlf the three LFs each gain a CR, which makes 13. The last byte, 0xFF, is the one
  // telnet would double; here it must arrive once.
  for (bool crlf : {false, true}) {
    door::Line line = door_line(line_of(door_end), line_of(door_end));
    line.crlf = crlf;
    door::Connection connection(line);
    connection.send("one\ntwo\n\n\xff");
    std::string expected = crlf ? "one\r\ntwo\r\n\r\n\xff" : "one\ntwo\n\n\xff";
    EXPECT_EQ(received(caller, expected.size()), expected);
    EXPECT_FALSE(connection.gone());
  }
}

TEST_F(WindowsLine, OnASocketOnlyTheKeyAndItsEntersTailAreTaken) {
  SOCKET door_end, caller;
  connect_pair(door_end, caller);
  door::Connection connection(door_line(line_of(door_end), line_of(door_end)));
  type(caller, "menu choice\r");
  // Drops the line with its CR, but the LF of that Enter comes only afterwards. The key wait must
  // skip it and return 'k', and must leave "yz" unread on the socket.
  connection.drop_typeahead();
  type(caller, "\nkyz");
  EXPECT_EQ(connection.read_key(), 'k');
  EXPECT_EQ(left_on(door_end), "yz");
  char bytes[2];
  // Takes the "yz" that was only peeked at, so that the second half starts with an empty socket.
  ASSERT_EQ(recv(door_end, bytes, 2, 0), 2);
  // Past the guard for the Enter that chose the door, a CR is the key.
  std::this_thread::sleep_for(700ms);
  // Built as a std::string so that the NUL counts in its size and is sent. The NUL after the CR
  // belongs to the Enter: it is taken with the key, and "rest" stays.
  type(caller, "\r"s + '\0' + "rest");
  EXPECT_EQ(connection.read_key(), '\r');
  EXPECT_EQ(left_on(door_end), "rest");
}

// With a deadline the key wait polls first; without one it reads at once.
TEST_F(WindowsLine, ASocketsHangUpIsTheCallerGone) {
  for (bool deadline : {false, true}) {
    SOCKET door_end, caller;
    connect_pair(door_end, caller);
    door::Line line = door_line(line_of(door_end), line_of(door_end));
    // Far enough off that the key wait cannot end as time up in place of the hang-up.
    if (deadline) line.deadline = door::Clock::now() + 30s;
    door::Connection connection(line);
    // An orderly close makes the socket readable with nothing to read: recv gives 0, which
    // read_some returns as -1.
    close(caller);
    EXPECT_EQ(connection.read_key(), HOST_KEY_GONE) << deadline;
    EXPECT_TRUE(connection.gone()) << deadline;
  }
}

TEST_F(WindowsLine, OutputToAResetConnectionStops) {
  SOCKET door_end, caller;
  connect_pair(door_end, caller);
  door::Connection connection(door_line(line_of(door_end), line_of(door_end)));
  // Closed at once, with a reset rather than an orderly end.
  linger now = {1, 0};
  // Linger switched on with a time of 0 makes closesocket reset the connection.
  setsockopt(caller, SOL_SOCKET, SO_LINGER, reinterpret_cast<char *>(&now), sizeof now);
  close(caller);
  // A send may still succeed before the reset is noticed, so it is tried again, for about 2 s at
  // most (100 times 20 ms).
  for (int tries = 0; tries < 100 && !connection.gone(); ++tries) {
    connection.send("no one reads this\n");
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(connection.gone());
}

TEST_F(WindowsLine, TheDeadlineEndsTheKeyWaitAndTheOutputOnASocket) {
  SOCKET door_end, caller;
  connect_pair(door_end, caller);
  // The key wait goes first, on an unused connection, since the output pass leaves it stuffed with
  // unread bytes. There, send_by waits for its pending send until the deadline and then cancels
  // it.
  for (bool output : {false, true})
    expect_the_deadline_to_end(door_line(line_of(door_end), line_of(door_end)), output,
                               64 << 20);  // more than the socket holds
}

TEST_F(WindowsLine, APipeGivesKeysTillItBreaks) {
  HANDLE keys_in, keys_typed, output, output_read;
  make_pipe(keys_in, keys_typed);
  make_pipe(output_read, output);
  door::Line line = door_line(line_of(keys_in), line_of(output));
  line.deadline = door::Clock::now() + 30s;
  door::Connection connection(line);
  DWORD wrote;
  // The Enter is split over two writes as on the socket: CR before the drop, LF after it.
  ASSERT_TRUE(WriteFile(keys_typed, "old\r", 4, &wrote, nullptr));
  connection.drop_typeahead();
  ASSERT_TRUE(WriteFile(keys_typed, "\nk", 2, &wrote, nullptr));
  EXPECT_EQ(connection.read_key(), 'k');
  connection.send("shown\n");
  char shown[16];
  DWORD got = 0;
  // Does not block, because send has already put the six bytes into the pipe.
  ASSERT_TRUE(ReadFile(output_read, shown, sizeof shown, &got, nullptr));
  EXPECT_EQ(std::string(shown, got), "shown\n");
  // With its writing end closed, the empty pipe peeks as broken, which counts as ready; the read
  // then fails, and that is the caller gone.
  close(keys_typed);
  EXPECT_EQ(connection.read_key(), HOST_KEY_GONE);
  EXPECT_TRUE(connection.gone());
}

TEST_F(WindowsLine, TheDeadlineEndsTheKeyWaitAndTheOutputOnAPipe) {
  // Each pass has fresh pipes. The typing end stays open, so that the key wait meets an empty pipe
  // and not a broken one. The output goes in writes of at most 4096 bytes; once the pipe is full
  // they write 0 and are repeated every 10 ms until the deadline.
  for (bool output : {false, true}) {
    HANDLE keys_in, keys_typed, output_read, output_end;
    make_pipe(keys_in, keys_typed);
    make_pipe(output_read, output_end);
    expect_the_deadline_to_end(door_line(line_of(keys_in), line_of(output_end)), output,
                               1 << 20);  // more than the pipe holds
  }
}

TEST_F(WindowsLine, OutputToAPipeNoOneReadsAnyMoreStops) {
  HANDLE output_read, output;
  make_pipe(output_read, output);
  // Standard input only fills the place of the input; nothing is read from it.
  door::Connection connection(door_line(door::standard_input(), line_of(output)));
  close(output_read);
  connection.send("no one reads this\n");
  EXPECT_TRUE(connection.gone());
  // A failed write sets an error code, unlike one given up at the deadline, where write_to_pipe
  // leaves the code alone.
  EXPECT_NE(connection.write_error(), 0);
}

// The console needs a real one: wine gives one under a pseudo-terminal, and
// QUOTE_TEST_CONSOLE says that one is there.
TEST_F(WindowsLine, KeyModeTakesSingleKeysAndPutsTheConsoleBack) {
  HANDLE console = GetStdHandle(STD_INPUT_HANDLE);
  DWORD before;
  if (!GetConsoleMode(console, &before)) {
    // Where a console was promised, its absence is a failure, so that such a run cannot pass by
    // skipping.
    if (std::getenv("QUOTE_TEST_CONSOLE")) FAIL() << "standard input is no console";
    GTEST_SKIP() << "standard input is no console (wine gives one under a pseudo-terminal)";
  }
  EXPECT_EQ(door::line_system::why_not_a_line(line_of(console)), "");
  EXPECT_TRUE(door::line_system::is_terminal(line_of(console)));
  for (bool keys_only : {false, true}) {
    {
      // Lives in a block of its own, so that its destructor has put the mode back before it is
      // read again below.
      door::KeyMode keys(line_of(console), keys_only, door::NoLine);
      DWORD during;
      ASSERT_TRUE(GetConsoleMode(console, &during));
      EXPECT_EQ(during & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0u);
      // Processed input is what lets the console handle Ctrl+C itself. It is off for keys_only and
      // otherwise stays as it was found.
      EXPECT_EQ((during & ENABLE_PROCESSED_INPUT) != 0,
                keys_only ? false : (before & ENABLE_PROCESSED_INPUT) != 0);
      // Typed ahead, then dropped.
      INPUT_RECORD typed = {};
      typed.EventType = KEY_EVENT;
      // Key down and a character other than 0 are both needed: without either, is_key refuses the
      // record and it is dropped as no key.
      typed.Event.KeyEvent.bKeyDown = TRUE;
      typed.Event.KeyEvent.wRepeatCount = 1;
      typed.Event.KeyEvent.uChar.AsciiChar = 'z';
      DWORD count;
      ASSERT_TRUE(WriteConsoleInputA(console, &typed, 1, &count));
      EXPECT_TRUE(door::line_system::readable_now(line_of(console)));
      door::line_system::drop_terminal_input(line_of(console));
      EXPECT_FALSE(door::line_system::readable_now(line_of(console)));
      ASSERT_TRUE(WriteConsoleInputA(console, &typed, 1, &count));
      char key = 0;
      // The key is typed again first, because on a console read_some waits until a key comes.
      EXPECT_EQ(door::line_system::read_some(line_of(console), &key, 1, false), 1);
      EXPECT_EQ(key, 'z');
    }
    DWORD after;
    ASSERT_TRUE(GetConsoleMode(console, &after));
    EXPECT_EQ(after, before);
  }
}

void say_last_step() {
  DWORD wrote;
  // Written straight to the handle, with no C runtime buffer that would need flushing before the
  // process ends. The 14 bytes are the text with its LF.
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), "the last step\n", 14, &wrote, nullptr);
}

// A run stuck past its time, in a process of its own: ended with status 0,
// after its last step.
TEST(WindowsBackstop, EndsTheRunQuietlyAfterItsLastStep) {
  // This style starts the test program afresh for the child, so the run that gets ended shares no
  // threads with this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto start = std::chrono::steady_clock::now();
  // The step is registered before the end is set, so it is in place when the time comes. The sleep
  // plays the stuck run: if nothing ends it within 30 s, the statement returns and the test fails.
  EXPECT_EXIT(
      {
        door::before_quiet_end(say_last_step);
        door::end_run_at(std::chrono::steady_clock::now() + 200ms);
        Sleep(30000);
      },
      ::testing::ExitedWithCode(0), "the last step");
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

TEST_F(WindowsLine, AnsiColorsTurnTheConsolesEscapesOnAndPutItBack) {
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD before;
  if (!GetConsoleMode(console, &before)) {
    if (std::getenv("QUOTE_TEST_CONSOLE")) FAIL() << "standard output is no console";
    GTEST_SKIP() << "standard output is no console (wine gives one under a pseudo-terminal)";
  }
  // From a mode without them, as a console before Windows 10 starts.
  ASSERT_TRUE(SetConsoleMode(console, before & ~DWORD{ENABLE_VIRTUAL_TERMINAL_PROCESSING}));
  {
    // The block ends the object's life before the mode is read again.
    door::AnsiColors colors(line_of(console));
    DWORD during;
    ASSERT_TRUE(GetConsoleMode(console, &during));
    EXPECT_NE(during & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0u);
    // Escapes must come on without DISABLE_NEWLINE_AUTO_RETURN, or an LF would no longer return to
    // the line's start.
    EXPECT_TRUE(door::line_system::ends_lines_itself(line_of(console)));
  }
  DWORD after;
  ASSERT_TRUE(GetConsoleMode(console, &after));
  // Compared with the mode set above, not with the one first found, which may have had escapes on;
  // that one is put back last.
  EXPECT_EQ(after, before & ~DWORD{ENABLE_VIRTUAL_TERMINAL_PROCESSING});
  SetConsoleMode(console, before);
}

TEST(WindowsBuild, ServesNoTelnetAndSaysSoInOneLine) {
  std::string error;
  EXPECT_FALSE(door::load_telnet(error));
  EXPECT_NE(error.find("serves no telnet connection itself"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

TEST(WindowsBuild, TheProgramsNameInMessages) {
  // Either slash or a drive's colon ends the folder part, and the extension goes in any case while
  // the name keeps its own. A bare ".exe" stays whole, as nothing would be left of it.
  const std::pair<const char *, const char *> cases[] = {
      {"quote-door", "quote-door"},
      {"C:\\BBS\\DOORS\\quote-door.exe", "quote-door"},
      {"C:/bbs/QUOTE-DOOR.EXE", "QUOTE-DOOR"},
      {"D:quote-door.exe", "quote-door"},
      {".exe", ".exe"},
  };
  for (const auto &[path, name] : cases) EXPECT_EQ(door::name_in_messages(path), name) << path;
}

}  // namespace
