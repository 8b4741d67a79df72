// SPDX-License-Identifier: MIT
// Where the program finds itself on Windows: the folder of its own file,
// whatever the working folder and argv[0] say.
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

}  // namespace
