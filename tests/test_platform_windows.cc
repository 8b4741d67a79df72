// SPDX-License-Identifier: MIT
// The tests' calls of Windows.
#include "tests/test_platform.h"

#include <windows.h>

#include <string>

namespace testing_support {

// Gives the Windows values and calls behind test_platform.h, with no FIFOs and with paths
// rewritten for the plug-in.
std::filesystem::path make_temp_dir() {
  // A name no other folder has: creating it fails where one does.
  static unsigned counter = 0;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int tries = 0; tries < 1000; ++tries) {
    // The counter grows with each try, so two names differ even within one clock tick.
    std::filesystem::path path =
        base / ("quote-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(GetTickCount64()) + "-" + std::to_string(++counter));
    // Any failure leads to another try, and after 1000 the empty path reports it.
    if (CreateDirectoryW(path.c_str(), nullptr)) return path;
  }
  return {};
}

const char *const NullDevice = "NUL";

const bool HasFifos = false;

bool make_fifo(const std::string &) { return false; }

const char *const ShortHeaderRefusal =
    "its bbs_plugin_header does not lie whole in one section of the module's image";

const char *const UnopenedHandles[2] = {"4000000", "4000200"};

std::string plugin_path(const std::string &path) {
  // "C:\q.txt" becomes "\\?\C:\q.txt"; "C:q.txt", relative to the drive's current folder, stays as
  // it is.
  bool on_a_drive = path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  return on_a_drive ? "\\\\?\\" + path : path;
}

const bool NamesIgnoreCase = true;

}  // namespace testing_support
