// SPDX-License-Identifier: MIT
// The tests' calls of a POSIX system.
#include "tests/test_platform.h"

#include <sys/stat.h>

#include <cstdlib>

namespace testing_support {

// Gives the POSIX values and calls behind test_platform.h, where paths need no change.
std::filesystem::path make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quote-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and pattern then holds the
  // real name. An empty path reports failure.
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

const char *const NullDevice = "/dev/null";

const bool HasFifos = true;

bool make_fifo(const std::string &path) { return mkfifo(path.c_str(), 0600) == 0; }

const char *const ShortHeaderRefusal = "its bbs_plugin_header has 4 bytes, not the";

const char *const UnopenedHandles[2] = {"9", "200"};

std::string plugin_path(const std::string &path) { return path; }

const bool NamesIgnoreCase = false;

}  // namespace testing_support
