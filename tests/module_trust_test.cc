// SPDX-License-Identifier: MIT
// quote-door runs a module only from a file that no one else could have
// written, and never from the working directory, with or without /proc.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/program_posix.h"
#include "tests/test_support.h"

namespace {

using testing_support::Finished;
using testing_support::TempDir;
namespace fs = std::filesystem;

// Tests in this file start the built quote-door as a separate process and judge it by its exit
// code and its two output streams, never by calling its code.
const std::string Door = QUOTE_DOOR_PATH;
// The planted module's constructor writes this line to standard error, so finding it there means
// the module was opened, even if it was refused afterwards.
const std::string Planted = "the planted module ran";
// Ends in a space, because the module's path is joined straight onto it.
constexpr char Refused[] = "refusing the plug-in module ";

// A copy of the module at folder/name, the folder made first with its mode.
std::string place(const fs::path &folder, mode_t folder_mode, const std::string &module,
                  mode_t mode) {
  fs::create_directories(folder);
  // A folder is created with its mode cut down by the umask; chmod is not, so 0777 and 01777 come
  // out exact. Only the last folder of the path gets this mode.
  chmod(folder.c_str(), folder_mode);
  fs::path copy = folder / "module.so";
  fs::copy_file(module, copy, fs::copy_options::overwrite_existing);
  chmod(copy.c_str(), mode);
  return copy.string();
}

Finished run_with(const std::string &module) {
  return testing_support::run_program(
      {.args = {Door, "--no-wait", "--color=never", "--plugin", module},
       .input_from_dev_null = true});
}

TEST(ModuleTrust, AModuleOthersCouldWriteIsNeverOpened) {
  TempDir dir;
  struct Case {
    const char *what;
    fs::path folder;
    mode_t folder_mode, mode;
    // The end of the expected message; a folder case names the folder at fault, which may lie
    // above the module's own.
    std::string why;
  } cases[] = {
      {"writable by others", dir.path() / "a", 0755, 0646, "it is writable by others"},
      {"writable by its group", dir.path() / "b", 0755, 0664, "it is writable by its group"},
      {"in a folder writable by others", dir.path() / "c" / "d", 0777, 0644,
       "its folder " + (dir.path() / "c" / "d").string() + " is writable by others"},
      {"below a folder writable by its group", dir.path() / "e" / "f", 0755, 0644,
       "its folder " + (dir.path() / "e").string() + " is writable by its group"},
  };
  // place() sets the mode of the innermost folder alone, so the group-writable parent is prepared
  // here. Folder f (0755) and the module (0644) pass by themselves, which leaves e as the one
  // reason to refuse.
  fs::create_directories(dir.path() / "e");
  chmod((dir.path() / "e").c_str(), 0775);
  for (const Case &c : cases) {
    std::string module = place(c.folder, c.folder_mode, PLANTED_PLUGIN_PATH, c.mode);
    Finished run = run_with(module);
    EXPECT_EQ(run.exit_code, 1) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    // Comparing the whole stream also proves that the module was not opened: its constructor's
    // line would be extra text here.
    EXPECT_EQ(run.err, "quote-door: " + std::string(Refused) + module + ": " + c.why + "\n")
        << c.what;
  }
  // The configuration file's module is checked as the command line's is.
  std::string module = place(dir.path() / "g", 0755, PLANTED_PLUGIN_PATH, 0666);
  std::string config = dir.write("q.conf", "plugin = " + module + "\n");
  Finished configured = testing_support::run_program(
      {.args = {Door, "--no-wait", "--config", config}, .input_from_dev_null = true});
  EXPECT_EQ(configured.exit_code, 1);
  // Mode 0666 lets the group and others write, and the message names others alone.
  EXPECT_EQ(configured.err,
            "quote-door: " + std::string(Refused) + module + ": it is writable by others\n");

  // A device is refused for its type, whatever its mode is.
  Finished device = run_with("/dev/null");
  EXPECT_EQ(device.exit_code, 1);
  EXPECT_NE(device.err.find(Refused + std::string("/dev/null: it is not a regular file")),
            std::string::npos)
      << device.err;
}

TEST(ModuleTrust, AModuleOfAnotherUserIsNeverOpened) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  TempDir dir;
  std::string module = place(dir.path() / "m", 0755, PLANTED_PLUGIN_PATH, 0644);
  // The number needs no account on the system: chown takes it as it is, and the message prints it
  // as a number.
  ASSERT_EQ(chown(module.c_str(), 4242, 4242), 0);
  Finished run = run_with(module);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "quote-door: " + std::string(Refused) + module +
                         ": it is owned by user 4242, neither root nor this user\n");

  std::string folder_module = place(dir.path() / "n", 0755, PLANTED_PLUGIN_PATH, 0644);
  // The module still belongs to root; its folder alone changes hands, and a folder's owner can
  // replace the files in it.
  ASSERT_EQ(chown((dir.path() / "n").c_str(), 4242, 4242), 0);
  run = run_with(folder_module);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("its folder " + (dir.path() / "n").string() + " is owned by user 4242"),
            std::string::npos)
      << run.err;
  // The message above is searched for a part only, so the constructor's line has to be ruled out
  // separately.
  EXPECT_EQ(run.err.find(Planted), std::string::npos);
}

// A folder that anyone may write but only an owner may rename or delete in, as /tmp.
TEST(ModuleTrust, ASafeModuleRunsFromAStickyFolderAndThroughALink) {
  TempDir dir;
  // The sticky bit is all that sets this folder apart from the refused 0777 one. The real plug-in
  // is used, since here it has to run.
  std::string module = place(dir.path() / "sticky", 01777, QUOTE_PLUGIN_PATH, 0644);
  Finished run = run_with(module);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find(recording::Prompt), std::string::npos) << run.out;
  // The link lies in a folder anyone may write to; what is checked and opened is its target.
  fs::create_directory(dir.path() / "open");
  // Without a sticky bit, this folder would be refused if the link's own place were judged.
  chmod((dir.path() / "open").c_str(), 0777);
  fs::create_symlink(module, dir.path() / "open" / "link.so");
  run = run_with((dir.path() / "open" / "link.so").string());
  EXPECT_EQ(run.exit_code, 0) << run.err;
}

// The planted module, writable by no one else, waits in the working directory.
struct NoProc : testing::Test {
  void SetUp() override {
    std::string why;
    // A skip in SetUp keeps the test's body from running as well.
    if (!testing_support::can_run_without_proc(why)) GTEST_SKIP() << why;
    fs::copy_file(PLANTED_PLUGIN_PATH, dir.path() / "quote-plugin.so");
    // The word "planted" in this quote shows up in the output if the file is ever served.
    dir.write("QUOTES.DAT", "From the working directory. -- A planted file\n");
  }
  // quote-door started through bash as argv0, with this PATH.
  Finished start(const std::string &argv0, const std::string &path,
                 std::vector<std::string> args = {}) {
    // Bash takes the word after the command string as $0, and exec -a hands it on as argv[0]. The
    // file executed is Door in each case, so argv0 and PATH change only what the program can learn
    // about itself.
    std::string command = "exec -a \"$0\" " + Door + " --no-wait --color=never";
    // Each argument is put in single quotes, so none may contain one.
    for (const std::string &arg : args) command += " '" + arg + "'";
    return testing_support::run_program({.args = {"/bin/bash", "-c", command, argv0},
                                         .input_from_dev_null = true,
                                         .env = {"PATH=" + path},
                                         .cwd = dir.path().string(),
                                         .without_proc = true});
  }
  TempDir dir;
  std::string build = fs::path(Door).parent_path().string();
};

TEST_F(NoProc, TheProgramFindsItselfFromArgv0OrPathNeverTheWorkingDirectory) {
  struct Case {
    // The second case puts "." and an empty entry, which both mean the working directory, ahead of
    // the build folder, so they must be passed over. The third has a slash in argv0 and is found
    // relative to the working directory without PATH.
    std::string argv0, path;
  } found[] = {
      {Door, "/usr/bin:/bin"},
      {"quote-door", "/nonexistent:.::" + build},
      {fs::relative(Door, dir.path()).string(), "/usr/bin"},
  };
  for (const Case &c : found) {
    Finished run = start(c.argv0, c.path);
    EXPECT_EQ(run.exit_code, 0) << c.argv0 << ": " << run.err;
    EXPECT_EQ(run.out.find("planted"), std::string::npos) << c.argv0 << ": " << run.out;
    EXPECT_NE(run.out.find(recording::Prompt), std::string::npos) << c.argv0 << ": " << run.out;
    EXPECT_EQ(run.err, "") << c.argv0;
  }
  // Only relative folders of PATH hold it: the working directory is not looked in.
  for (const char *path : {".", "", "/nonexistent::."}) {
    Finished run = start("quote-door", path);
    EXPECT_EQ(run.exit_code, 1) << path;
    EXPECT_EQ(run.out, "") << path;
    EXPECT_EQ(run.err.find(Planted), std::string::npos) << path;
    EXPECT_NE(run.err.find("cannot find the folder of this program (quote-door)"),
              std::string::npos)
        << run.err;
    // One newline in all: the failure is told in a single line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

TEST_F(NoProc, AHomeAndAModuleNamedByTheSysopServeWithoutProc) {
  fs::create_directory(dir.path() / "home");
  dir.write("home/QUOTES.DAT", "Served without proc. -- A home\n");
  // A bare name with an empty PATH fails in the test above, so success here comes from the two
  // options. The relative home is taken from the working directory.
  Finished run = start("quote-door", "", {"--home", "home", "--plugin", QUOTE_PLUGIN_PATH});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The exact output shows that the home's quotes were served, not the QUOTES.DAT planted beside
  // it.
  EXPECT_EQ(run.out, "  Served without proc. -- A home\n" + recording::Prompt);
}

}  // namespace
