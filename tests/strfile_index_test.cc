// SPDX-License-Identifier: MIT
// strfile's index given where a quote file belongs: every reader says what it
// is and names the fortune file beside it, and no caller sees its bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/sysop_support.h"
#include "tests/test_support.h"

namespace {

using sysop_support::door_in;
using testing_support::Finished;
using testing_support::TempDir;

// A 32-bit number in network order, as strfile writes its header.
std::string big_endian(uint32_t number) {
  return {static_cast<char>(number >> 24), static_cast<char>(number >> 16),
          static_cast<char>(number >> 8), static_cast<char>(number)};
}

// The index that strfile makes of "one\n%\ntwo\n%\nthree\n", byte for byte:
// version 2, three entries, the longest 6 bytes, the shortest 4, no flags,
// "%" and padding, then each entry's offset and the end's.
std::string strfile_index() {
  std::string index = big_endian(2) + big_endian(3) + big_endian(6) + big_endian(4) +
                      big_endian(0) + std::string("%\0\0\0", 4);
  for (uint32_t offset : {0, 6, 12, 18}) index += big_endian(offset);
  return index;
}

const std::string IsIndex = "strfile's index of a fortune file, not a quote file: ";
const std::string TextBeside = IsIndex + "its text is f, which quote-door --from-fortune converts";

TEST(StrfileIndex, EachReaderSaysWhatItIsAndNamesItsText) {
  TempDir dir;
  dir.write("f", "one\n%\ntwo\n%\nthree\n");
  dir.write("f.dat", strfile_index());
  dir.write("lone.dat", strfile_index());
  dir.write("q.txt", "A quote of the sysop's -- Sysop\n");
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string err;
  } rows[] = {
      {{"--check", "f.dat"}, 2, "quote-door: --check f.dat: " + TextBeside + "\n"},
      {{"--check", "lone.dat"},
       2,
       "quote-door: --check lone.dat: " + IsIndex +
           "its text is the fortune file of the same name without .dat, which quote-door "
           "--from-fortune converts\n"},
      {{"--list", "f.dat"}, 1, "quote-door: --list f.dat: " + TextBeside + "\n"},
      {{"--no-wait", "--color=never", "L", "f.dat"},
       0,
       "quote-door: no quote shown: f.dat: " + TextBeside + "\n"},
      {{"--no-wait", "--color=never", "--file", "f.dat"},
       0,
       "quote-door: no quote shown: f.dat: " + TextBeside + "\n"},
      // Of several files, the index is left out of the draw and the others drawn.
      {{"--no-wait", "--color=never", "--file", "f.dat", "--file", "q.txt"},
       0,
       "quote-door: f.dat: " + TextBeside + "; left out of the draw\n"},
  };
  for (const Row &row : rows) {
    Finished run = door_in(dir, row.args);
    std::string args = testing::PrintToString(row.args);
    EXPECT_EQ(run.exit_code, row.status) << args;
    EXPECT_EQ(run.err, row.err) << args;
    // Nothing of the index reaches the caller: a run shows the prompt, or the other file.
    EXPECT_EQ(run.out.find('\0'), std::string::npos) << args;
    if (row.args[0] == "--no-wait") {
      const char *shown = row.args.size() > 5 ? "A quote of the sysop's" : "[ PRESS ANY KEY ]";
      EXPECT_NE(run.out.find(shown), std::string::npos) << args << ": " << run.out;
    }
  }
}

// A quote file whose first bytes are NULs but no header of strfile's is
// checked as a quote file: its NULs are warnings.
TEST(StrfileIndex, NulsAloneAreNoIndex) {
  TempDir dir;
  dir.write("nuls.txt", std::string(24, '\0') + "\nA quote\n");
  std::string header = strfile_index().substr(0, 24);
  header[3] = 9;  // no version of strfile's
  dir.write("version.txt", header + "\nA quote\n");
  for (const char *file : {"nuls.txt", "version.txt"}) {
    Finished run = door_in(dir, {"--check", file});
    EXPECT_EQ(run.exit_code, 1) << file << ": " << run.err;
    EXPECT_EQ(run.err.find("strfile"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find(std::string(file) + ":1: warning: a NUL byte"), std::string::npos)
        << run.out;
  }
}

}  // namespace
