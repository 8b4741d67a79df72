// SPDX-License-Identifier: MIT
// Where quote-door and what it runs are on Windows: the system names the
// program's file, and its module, its quotes and its configuration file sit
// beside it, as the ZIP unpacks them.
#include "door/locate.h"

#include <windows.h>

#include "runtime/wide_path.h"

namespace door {

std::string program_folder(const char *) {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (length == 0) return "";
    if (length < self.size()) {
      self.resize(length);
      break;
    }
    if (self.size() >= 32768) return "";
    self.resize(self.size() * 2);
  }
  // A long path comes marked "\\?\", which stays on the folder's.
  size_t separator = self.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return "";
  return runtime::utf8_of(self.substr(0, separator));
}

std::string bundled_plugin(const std::string &folder) { return folder + "\\quote-plugin.dll"; }

std::string canonical_module(const std::string &path) { return path; }

std::string bundled_home(const std::string &folder) { return folder; }

// Beside the program rather than in %ProgramData%, where any user may make
// the folder first and fill in a module to load: whoever may write to the
// program's own folder may already replace the program.
std::string default_config(const std::string &folder) {
  return folder.empty() ? "" : folder + "\\quote-door.conf";
}

}  // namespace door
