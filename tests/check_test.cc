// SPDX-License-Identifier: MIT
// quote-door --check: the warnings for each surprise of a quote file, with
// their line numbers, the summary, and the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "tests/program_posix.h"
#include "tests/sysop_support.h"

namespace {

using sysop_support::door_in;
using testing_support::Finished;
using testing_support::TempDir;

TEST(Check, FileAfterEqualsIsTheSameAsAnOperand) {
  TempDir dir;
  dir.write("q.txt", "**\n");
  Finished operand = door_in(dir, {"--check", "q.txt"});
  Finished equals = door_in(dir, {"--check=q.txt"});
  // Compares the two forms with each other, so this test does not depend on the wording of the
  // warning.
  EXPECT_EQ(equals.out, operand.out);
  EXPECT_EQ(equals.exit_code, 1);
}

TEST(Check, WithoutAFileChecksTheQuoteFileThePluginReads) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "home");
  dir.write("home/quotes.dat", "**\n");
  Finished run = door_in(dir, {"--home", "home", "--check"});
  // First the configuration that chose it: none, in a build tree.
  size_t first_end = run.out.find('\n');
  EXPECT_EQ(run.out.substr(0, first_end),
            "configuration: none (a build tree reads none by default; --config FILE names one)");
  // The second line without its newline: it starts one past the first newline and runs up to the
  // next.
  EXPECT_EQ(run.out.substr(first_end + 1, run.out.find('\n', first_end + 1) - first_end - 1),
            "home/quotes.dat:1: warning: \"**\" looks like a separator but is text: a separator "
            "is a lone \"*\" with only spaces around it");
  EXPECT_EQ(run.exit_code, 1);
  // Of names that differ only in case, the first in byte order, as a run reads it.
  std::filesystem::create_directory(dir.path() / "clash");
  // The two files differ in content so that the exit status shows which was read: "**" would give
  // 1, "clean" gives 0. 'Q' is 0x51 and 'q' is 0x71, so Quotes.Dat comes first. Both can exist
  // only where file names are case-sensitive.
  dir.write("clash/quotes.dat", "**\n");
  dir.write("clash/Quotes.Dat", "clean\n");
  Finished clash = door_in(dir, {"--home", "clash", "--check"});
  EXPECT_EQ(clash.exit_code, 0) << clash.out;
  EXPECT_EQ(clash.err,
            "quote-door: clash/Quotes.Dat: 2 names differ from QUOTES.DAT only in case; read "
            "Quotes.Dat, the first in byte order\n");
  // The bundled quotes, as a run without --home reads them, are clean.
  Finished bundled = door_in(dir, {"--check"});
  EXPECT_EQ(bundled.exit_code, 0) << bundled.out << bundled.err;
  // Only the end of the summary is compared, so the bundled quotes can grow without a change here.
  EXPECT_TRUE(bundled.out.ends_with("; 0 warnings\n")) << bundled.out;
}

TEST(Check, UnreadableFilesExitTwoWithTheReason) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder");
  // The link's target is its own name, so following it never reaches a file.
  std::filesystem::create_symlink("loop", dir.path() / "loop");
  struct Row {
    std::string file;
    std::string reason;
  } rows[] = {{"missing.txt", "not found"},
              {"folder", "a folder"},
              {"loop", "a loop of symbolic links"},
              {"/dev/null", "refused as not a regular file"}};
  for (const Row &row : rows) {
    Finished run = door_in(dir, {"--check", row.file});
    EXPECT_EQ(run.exit_code, 2) << row.file;
    // The reason goes to standard error alone, which keeps an empty report from looking like a
    // check that passed.
    EXPECT_EQ(run.out, "") << row.file;
    EXPECT_EQ(run.err, "quote-door: --check " + row.file + ": " + row.reason + "\n");
  }
  if (geteuid() != 0) {  // root reads any file whatever its mode
    std::string locked = dir.write("locked.txt", "text\n");
    chmod(locked.c_str(), 0);
    Finished run = door_in(dir, {"--check", "locked.txt"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "quote-door: --check locked.txt: permission denied\n");
  }
}

TEST(Check, WriteErrorExitsTwo) {
  TempDir dir;
  dir.write("q.txt", "clean\n");
  Finished run = sysop_support::door_to_full_disk(dir, "--check q.txt");
  // The file has nothing to warn of, so a run that could write would exit 0; the 2 comes from the
  // failed write.
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("--check: cannot write to standard output"), std::string::npos) << run.err;
}

TEST(Check, OperandsAndToolsThatDoNotGoTogetherAreUsageErrors) {
  TempDir dir;
  dir.write("q.txt", "clean\n");
  // An empty name after the equals sign is an error and not the same as a bare --check, which
  // falls back to the quote file in use. The other rows give two tools at once, or an operand
  // beside --file.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--check="},
           {"--check", "--list"},
           {"--list", "q.txt", "--check", "q.txt"},
           {"--file", "q.txt", "L", "q.txt"},
       }) {
    Finished run = door_in(dir, args);
    EXPECT_EQ(run.exit_code, 2) << args[0];
    EXPECT_EQ(run.out, "");
    // Matches only the pointer to the help, which these errors share, as the rest of the message
    // differs with the mistake.
    EXPECT_NE(run.err.find("(see --help)"), std::string::npos) << run.err;
  }
}

}  // namespace

// Memory stays bounded whatever the input: one line four times the run's
// address-space limit, of NULs or of text, is checked whole, its warnings
// each one line for the whole run of pieces.
TEST(Check, StreamsWithBoundedMemory) {
  if (sysop_support::UnderAddressSanitizer)
    GTEST_SKIP() << "address-space limits cannot work under AddressSanitizer";
  if (testing_support::under_emulator())
    GTEST_SKIP() << "qemu-user does not apply an address-space limit, which would bound itself too";
  constexpr rlim_t Limit = 16 << 20;
  TempDir dir;
  struct Row {
    const char *file;
    char byte;
    const char *summary;
  } rows[] = {
      {"nuls.txt", '\0', "nuls.txt: 0 quotes; "},
      // Three pieces of 299 bytes fill the quote; the last, of 108, fits after them.
      {"text.txt", 'x', "text.txt: 1 quote; longest quote 0 (line 1, 1008 bytes)"},
  };
  for (const Row &row : rows) {
    dir.write(row.file, std::string(4 * Limit, row.byte));
    Finished run = testing_support::run_program(
        {.args = {"/bin/sh", "-c", "exec \"$0\" --check \"$1\"", QUOTE_DOOR_PATH, row.file},
         .input_from_dev_null = true,
         .cwd = dir.path().string(),
         .limit = std::chrono::seconds(60),
         .rlimits = {{RLIMIT_AS, Limit}}});
    EXPECT_EQ(run.signal, 0) << row.file;
    EXPECT_EQ(run.exit_code, 1) << row.file << ": " << run.err;
    EXPECT_EQ(run.err, "") << row.file;
    EXPECT_NE(run.out.find("\n" + std::string(row.summary)), std::string::npos) << run.out;
    EXPECT_LT(std::count(run.out.begin(), run.out.end(), '\n'), 6) << run.out;
    std::filesystem::remove(dir.path() / row.file);
  }
}
