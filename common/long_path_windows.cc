// SPDX-License-Identifier: MIT
// Folders on Windows, which takes a path of any length in its "\\?\" form.
#include "common/long_path.h"

#include <windows.h>

#include <cerrno>

#include "common/windows_errors.h"
#include "runtime/wide_path.h"

namespace door {

// Checks that a path opens as a folder and gives the same path back. The handle serves only the
// check and is closed before the return, so nothing holds the folder afterwards.
std::string open_folder(const std::string &path, int &error) {
  HANDLE folder = CreateFileW(runtime::wide_path(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    error = errno_of(GetLastError());
    return "";
  }
  BY_HANDLE_FILE_INFORMATION info;
  // A plain file opens here too, so the attributes decide; a failed query counts as no folder.
  bool is_folder = GetFileInformationByHandle(folder, &info) &&
                   (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(folder);
  if (!is_folder) {
    error = ENOTDIR;
    return "";
  }
  return path;
}

}  // namespace door
