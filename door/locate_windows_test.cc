// SPDX-License-Identifier: MIT
// Where the program finds itself on Windows: the folder of its own file,
// whatever the working folder and argv[0] say; and its module, its quotes and
// its configuration file beside it, as the ZIP unpacks them.
#include <gtest/gtest.h>

#include <filesystem>

#include "door/locate.h"

namespace {

TEST(WindowsLocate, TheProgramsFolderIsThatOfItsOwnFile) {
  std::filesystem::path expected = std::filesystem::path(TEST_PROGRAM_PATH).parent_path();
  for (const char *argv0 : {"", "elsewhere\\nothing.exe", "C:\\nowhere\\x.exe"}) {
    std::string folder = door::program_folder(argv0);
    ASSERT_FALSE(folder.empty()) << argv0;
    EXPECT_TRUE(std::filesystem::equivalent(folder, expected)) << folder << " for " << argv0;
  }
}

TEST(WindowsLocate, TheModuleQuotesAndConfigurationSitBesideTheProgram) {
  std::string folder = door::program_folder("");
  ASSERT_FALSE(folder.empty());
  std::filesystem::path program_folder = std::filesystem::path(TEST_PROGRAM_PATH).parent_path();
  struct Beside {
    std::string path;
    const char *name;
  };
  for (const Beside &file : {Beside{door::bundled_plugin(folder), "quote-plugin.dll"},
                             Beside{door::default_config(folder), "quote-door.conf"}}) {
    std::filesystem::path path(file.path);
    EXPECT_EQ(path.filename(), file.name) << file.path;
    EXPECT_TRUE(std::filesystem::equivalent(path.parent_path(), program_folder)) << file.path;
  }
  EXPECT_TRUE(std::filesystem::equivalent(door::bundled_home(folder), program_folder));
  // A program that cannot find its folder reads no configuration file.
  EXPECT_EQ(door::default_config(""), "");
}

}  // namespace
