// SPDX-License-Identifier: MIT
// DOS paths on Windows: a mapped drive's folder put in, the rest left to the
// file system, which takes either separator and any case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/runtime.h"
#include "tests/test_support.h"

namespace {

TEST(DosPath, MappedDrivesOnWindows) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "Bbs" / "Data");
  dir.write("Bbs/Data/quotes.dat", "q\n");
  std::string root = dir.path().string();
  runtime::Runtime host;
  host.drives['M' - 'A'] = root + "\\Bbs";
  struct Case {
    std::string path;
    std::string resolved;
    bool opens;
  } cases[] = {
      {"M:\\DATA\\QUOTES.DAT", root + "\\Bbs\\DATA\\QUOTES.DAT", true},
      {"m:DATA\\Quotes.Dat", root + "\\Bbs\\DATA\\Quotes.Dat", true},
      {"M:/Data/quotes.dat", root + "\\Bbs/Data/quotes.dat", true},
      {root + "/BBS/data/QUOTES.DAT", root + "/BBS/data/QUOTES.DAT", true},
      {"M:\\DATA\\MISSING.DAT", root + "\\Bbs\\DATA\\MISSING.DAT", false},
      {"Q:\\QUOTES.DAT", "Q:\\QUOTES.DAT", false},  // an unmapped drive is the system's own
  };
  for (const Case &c : cases) {
    EXPECT_EQ(runtime::resolve_dos_path(c.path, host.drives), c.resolved) << c.path;
    host_file *file = runtime::open_file(&host, c.path.c_str(), "rt");
    EXPECT_EQ(file != nullptr, c.opens) << c.path;
    if (file) runtime::close_file(&host, file);
  }
}

}  // namespace
