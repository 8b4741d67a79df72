// SPDX-License-Identifier: MIT
// quote-door given each kind of drop file a BBS or a sysop may hand it: the
// formats by name and by content, and the files and descriptors it must
// refuse before it sends the caller anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/drop_files.h"
#include "tests/files_platform.h"
#include "tests/program.h"
#include "tests/test_platform.h"
#include "tests/test_support.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using testing_support::chain_txt;
using testing_support::door32_sys;
using testing_support::dorinfo_def;
using testing_support::Finished;
using testing_support::Launch;
using testing_support::NotALine;
using testing_support::SocketSession;
using testing_support::TempDir;

// The number under which the program finds its line when the case is not on the standard streams.
// The cases "0x5" and "+5" spell this same number, so on POSIX it is the spelling that is refused,
// not a closed descriptor.
constexpr int CallerFd = 5;
// Where a drop file's text names the caller's line: on POSIX descriptor 5, on
// Windows the number of the handle the test makes for the case.
const std::string HandleNamed = "{handle}";

// The text with every "from" in it replaced.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
  // The search goes on after the text just put in. A replacement that contains "from", or equals
  // it, is therefore not found again, which would loop for ever. "from" must not be empty.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Emulation 0 is a caller of plain ASCII, so the quote can be looked for as one unbroken text. The
// comm type comes last, so a case that changes it must give the line end too.
std::string door32(const std::string &handle, const char *end = "\r\n", const char *comm = "2") {
  return door32_sys({.comm = comm, .handle = handle, .emulation = "0", .end = end});
}

std::string door_sys(const char *end = "\r\n") {
  return testing_support::door_sys({.graphics = "NG", .end = end});
}

std::string dorinfo(const char *end = "\r\n") { return dorinfo_def({.graphics = "0", .end = end}); }

// A CHAIN.TXT of user 27, or of the sysop (user 1) whose handle is digits.
std::string chain(bool sysop = false) {
  // With user 1 and handle 42 the file opens with two numbers, as a DOOR32.SYS does with its comm
  // type and descriptor. Its content alone then fits both formats, and the name or
  // --dropfile-format must decide.
  return sysop ? chain_txt({.user = "1", .alias = "42", .ansi = "0"}) : chain_txt({.ansi = "0"});
}

// What is made at the drop file's path. A FIFO or a folder has no use for the case's text.
enum class Kind { Text, Fifo, Folder };
// Where the caller is, and so where the quote should go.
enum class At { StandardStreams, Descriptor, RegularFile, Folder, ListeningSocket, LoneSocket };

// The status decides which of the later fields count: node and user for 0, reason for 1. The
// fields not in use are left empty.
struct Case {
  const char *what;
  // The name is part of what is tested, as it can choose the format and the node: DORINFO1.DEF
  // gives node 1, DORINFO.3 gives node 3, and dorinfo.def gives none, logged as "-".
  std::string name;
  std::string text;
  At at;
  int status;
  // Success: the node and user logged. Failure: a piece of the one line said.
  std::string node, user, reason;
  // Extra arguments, put before the label and the quote file. This and kind have defaults, so a
  // row may stop at its reason.
  std::vector<std::string> options = {};
  Kind kind = Kind::Text;
};

class DoorDropFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quotes = testing_support::plugin_path(dir.write("q.txt", "Be brief. -- Anon\n"));
  }

  // The case's drop file, under its name in a folder of its own, naming this handle.
  std::string make(const Case &c, int number, const std::string &handle) {
    // A folder for each case lets several of them use one name, and keeps DOOR32.SYS and
    // door32.sys apart where the file system ignores case.
    std::filesystem::path folder = dir.path() / std::to_string(number);
    std::filesystem::create_directory(folder);
    std::string path = (folder / c.name).string();
    // Binary mode keeps the line ends as the case gives them; in text mode Windows would write
    // each "\n" as "\r\n". The stream is a temporary, so the file is closed before its path is
    // handed on.
    bool made = c.kind == Kind::Fifo     ? testing_support::make_fifo(path)
                : c.kind == Kind::Folder ? std::filesystem::create_directory(path)
                                         : !!(std::ofstream(path, std::ios::binary)
                                              << replaced(c.text, HandleNamed, handle));
    EXPECT_TRUE(made) << path;
    return path;
  }

  void expect(const Case &c, int number) {
    if (c.kind == Kind::Fifo && !testing_support::HasFifos) return;
    std::string log = (dir.path() / "calls.log").string();
    // The log of the case before is removed, so what is read at the end was written by this run.
    // Removing a file that is not there is no error.
    std::filesystem::remove(log);
    // The empty string after -D, at index 2, holds the place of the drop file's path. The file
    // cannot be written until the line's handle is known, so each branch below fills it in.
    std::vector<std::string> args = {QUOTE_DOOR_PATH, "-D", "", "--log", log};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"L", quotes});
    Launch run = {.args = args, .env = {"NO_COLOR"}};
    Finished end;
    std::string to_stdout, path;
    // A case with a real line is played through a session that can type. The others hand over
    // something that is no line, and need only a plain run.
    if (c.at == At::StandardStreams || c.at == At::Descriptor) {
      SocketSession caller(c.at == At::Descriptor ? CallerFd : 0);
      // The order matters: the session must exist to give its handle, the file must name that
      // handle, and only then can the program start and read it.
      run.args[2] = path = make(c, number, caller.handle());
      caller.start(run);
      // A program that accepts the file waits at its prompt for a key. A refused one never shows
      // the prompt, so waiting for it would only use up the ten seconds.
      if (c.status == 0) {
        EXPECT_TRUE(caller.wait_for(" ]", 10s)) << c.what << ": " << caller.screen();
        caller.type("k");
      }
      // What the caller received comes back in end.out, and what went to standard output apart
      // from it in to_stdout.
      end = caller.finish(10s, &to_stdout);
    } else {
      std::string file = (dir.path() / "a file").string();
      std::ofstream(file) << "not a line\n";
      // The case's place is turned into the helper's own kind; what is left after the three tests
      // is the lone socket.
      run.descriptor =
          testing_support::open_not_a_line(c.at == At::RegularFile       ? NotALine::RegularFile
                                           : c.at == At::Folder          ? NotALine::Folder
                                           : c.at == At::ListeningSocket ? NotALine::ListeningSocket
                                                                         : NotALine::LoneSocket,
                                           file, dir.path().string());
      run.descriptor_at = CallerFd;
      // The number is worked out from the run, so the descriptor and its place must be set before
      // this line.
      run.args[2] = path = make(c, number, testing_support::handed_number(run));
      end = testing_support::run_program(run);
      // A plain run has no caller, so its output is standard output. Moving it there and clearing
      // end.out lets the checks below mean the same for both branches.
      to_stdout = end.out;
      end.out = "";
      // Closed once the program has ended, so that handles do not pile up from case to case.
      testing_support::close_handed(run.descriptor);
    }
    // The reasons are written in POSIX terms; the platform's word for a descriptor goes in first,
    // then the number. The reasons that hold {handle} belong to the second branch, where the run
    // has its descriptor.
    std::string reason = replaced(replaced(c.reason, "descriptor", testing_support::LineHandleWord),
                                  HandleNamed, testing_support::handed_number(run));
    EXPECT_FALSE(end.timed_out) << c.what;
    EXPECT_EQ(end.exit_code, c.status) << c.what << ": " << end.err;
    EXPECT_EQ(to_stdout, "") << c.what << ": standard output is the caller's only on stdio";
    std::ifstream in(log);
    // A log that was never created reads as an empty string, which is what a refused case expects.
    std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (c.status == 0) {
      // The quote file ends its line with "\n" alone, so finding "\r\n" also shows that the line
      // end was turned into the caller's.
      EXPECT_NE(end.out.find("Be brief. -- Anon\r\n"), std::string::npos) << c.what << end.out;
      // The tabs on both sides make node and user match as whole fields: node "3" is not found
      // inside "13". The L is the label given as an operand.
      EXPECT_NE(logged.find("\t" + c.node + "\t" + c.user + "\tL\t"), std::string::npos)
          << c.what << ": " << logged;
      EXPECT_EQ(end.err, "") << c.what;
    } else {
      EXPECT_EQ(end.out, "") << c.what << ": the caller is sent nothing";
      EXPECT_EQ(logged, "") << c.what;
      EXPECT_NE(end.err.find(reason), std::string::npos) << c.what << ": " << end.err;
      // The whole path is looked for, not just the name, as many cases share a name.
      EXPECT_NE(end.err.find(path), std::string::npos) << c.what << ": the file is named";
      EXPECT_EQ(std::count(end.err.begin(), end.err.end(), '\n'), 1) << c.what << end.err;
    }
  }

  TempDir dir;
  std::string quotes;
};

TEST_F(DoorDropFileTest, EachFormatIsReadByNameOrContentAndTheRestRefused) {
  const std::string &fd = HandleNamed;
  const std::string unopened = testing_support::UnopenedHandles[0];
  // The suffix s keeps the NUL bytes; a plain literal would end at the first one. The text is
  // split after "\x7f" because E is a hex digit and would be read as part of the escape.
  const std::string random =
      "\x7f"
      "ELF\x02\x01\x01\0\0\0 not a drop file\n\x03\x00\xb7\n"s;
  // A known name sets what the content must be, so a DOOR.SYS text named DOOR32.SYS is refused. A
  // name such as node.drop says nothing, and the content decides unless an option names the
  // format.
  Case cases[] = {
      {"DOOR32.SYS", "DOOR32.SYS", door32(fd), At::Descriptor, 0, "3", "ada", ""},
      {"door32.sys, CR-only", "door32.sys", door32(fd, "\r"), At::Descriptor, 0, "3", "ada", ""},
      {"a DOOR32.SYS by content", "node3.drop", door32(fd, "\n"), At::Descriptor, 0, "3", "ada",
       ""},
      {"DOOR32.SYS comm type 0", "door32.sys", door32("0", "\r\n", "0"), At::StandardStreams, 0,
       "3", "ada", ""},
      {"DOOR.SYS", "DOOR.SYS", door_sys(), At::StandardStreams, 0, "2", "ada", ""},
      {"door.sys, CR-only", "door.sys", door_sys("\r"), At::StandardStreams, 0, "2", "ada", ""},
      {"a DOOR.SYS by content", "node.drop", door_sys("\n"), At::StandardStreams, 0, "2", "ada",
       ""},
      {"DORINFO1.DEF", "DORINFO1.DEF", dorinfo(), At::StandardStreams, 0, "1", "ADA LOVELACE", ""},
      {"dorinfo.def", "dorinfo.def", dorinfo("\r"), At::StandardStreams, 0, "-", "ADA LOVELACE",
       ""},
      {"DORINFO.3", "DORINFO.3", dorinfo("\n"), At::StandardStreams, 0, "3", "ADA LOVELACE", ""},
      {"a DORINFO by content", "node.drop", dorinfo(), At::StandardStreams, 0, "-", "ADA LOVELACE",
       ""},
      {"CHAIN.TXT", "CHAIN.TXT", chain(), At::StandardStreams, 0, "-", "ada", ""},
      {"chain.txt of the sysop", "chain.txt", chain(true), At::StandardStreams, 0, "-", "42", ""},
      {"a CHAIN.TXT by content", "node.drop", chain(), At::StandardStreams, 0, "-", "ada", ""},
      {"the sysop's CHAIN.TXT by content", "node.drop", chain(true), At::StandardStreams, 1, "", "",
       "reads as a DOOR32.SYS or a CHAIN.TXT"},
      {"the sysop's CHAIN.TXT named by option",
       "node.drop",
       chain(true),
       At::StandardStreams,
       0,
       "-",
       "42",
       "",
       {"--dropfile-format", "chain.txt"}},
      {"an option the content disagrees with",
       "node.drop",
       door_sys(),
       At::StandardStreams,
       1,
       "",
       "",
       "taken for a DOOR32.SYS but reads as a DOOR.SYS",
       {"--dropfile-format=door32"}},
      {"empty", "DOOR.SYS", "", At::StandardStreams, 1, "", "", "is empty"},
      {"blank lines", "node.drop", "\r\n\r\n", At::StandardStreams, 1, "", "", "is empty"},
      {"random bytes", "node.drop", random, At::StandardStreams, 1, "", "",
       "reads as no drop file"},
      {"a FIFO",
       "DOOR.SYS",
       "",
       At::StandardStreams,
       1,
       "",
       "",
       "is not a regular file",
       {},
       Kind::Fifo},
      {"a folder",
       "door32.sys",
       "",
       At::StandardStreams,
       1,
       "",
       "",
       "is not a regular file",
       {},
       Kind::Folder},
      {"a DOOR.SYS named DOOR32.SYS", "DOOR32.SYS", door_sys(), At::StandardStreams, 1, "", "",
       "taken for a DOOR32.SYS but reads as a DOOR.SYS"},
      {"a DOOR32.SYS named DORINFO1.DEF", "DORINFO1.DEF", door32(fd), At::Descriptor, 1, "", "",
       "taken for a DORINFO.DEF but reads as a DOOR32.SYS"},
      {"a CHAIN.TXT named DOOR.SYS", "door.sys", chain(), At::StandardStreams, 1, "", "",
       "taken for a DOOR.SYS but reads as a CHAIN.TXT"},
      {"descriptor 0x5", "door32.sys", door32("0x5"), At::Descriptor, 1, "", "",
       "line 2 of door32.sys is \"0x5\", not a descriptor number"},
      {"descriptor +5", "door32.sys", door32("+5"), At::Descriptor, 1, "", "",
       "line 2 of door32.sys is \"+5\", not a descriptor number"},
      {"descriptor 99999999999", "door32.sys", door32("99999999999"), At::Descriptor, 1, "", "",
       "line 2 of door32.sys is \"99999999999\", not a descriptor number"},
      {"comm type 7", "door32.sys", door32(fd, "\r\n", "7"), At::Descriptor, 1, "", "",
       "line 1 of door32.sys is \"7\", not a comm type"},
      {"a descriptor not open", "door32.sys", door32(unopened), At::Descriptor, 1, "", "",
       "names descriptor " + unopened + ", which is not open"},
      {"a descriptor on a regular file", "door32.sys", door32(fd), At::RegularFile, 1, "", "",
       "names descriptor " + fd + ", which is a regular file"},
      {"a descriptor on a folder", "door32.sys", door32(fd), At::Folder, 1, "", "",
       "names descriptor " + fd + ", which is a folder"},
      {"a descriptor on a listening socket", "door32.sys", door32(fd), At::ListeningSocket, 1, "",
       "", "names descriptor " + fd + ", which is a listening socket"},
      {"a descriptor on a socket never connected", "door32.sys", door32(fd), At::LoneSocket, 1, "",
       "", "names descriptor " + fd + ", which is a socket that is not connected"},
  };
  int number = 0;
  // The running number names the case's folder, so it must differ for each case.
  for (const Case &c : cases) expect(c, number++);
}

}  // namespace
