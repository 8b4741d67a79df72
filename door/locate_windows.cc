// SPDX-License-Identifier: MIT
// Where the program is on Windows: the system names its file.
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

}  // namespace door
