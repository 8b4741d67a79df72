// SPDX-License-Identifier: MIT
// The file tests' calls of Windows, where DOOR32.SYS names a handle.
#include "tests/files_platform.h"

#include <windows.h>

#include <cstdlib>
#include <ctime>

#include "runtime/wide_path.h"

namespace testing_support {

LocalTimeZone::LocalTimeZone(const char *zone) {
  if (const char *tz = std::getenv("TZ")) saved_ = tz;
  _putenv_s("TZ", zone);
  _tzset();
}

// An empty value removes the variable.
LocalTimeZone::~LocalTimeZone() {
  _putenv_s("TZ", saved_ ? saved_->c_str() : "");
  _tzset();
}

const char *const LineHandleWord = "handle";

std::vector<OddFile> odd_files() { return {{"NUL", "refused as not a regular file"}}; }

const bool HasFullDevice = false;

// Denied even to its owner by an access list that grants nothing; wine keeps
// such a list but does not apply it.
bool make_unreadable(const std::string &path) {
  std::wstring name = runtime::wide_path(path);
  SECURITY_DESCRIPTOR nothing;
  ACL empty;
  if (!InitializeSecurityDescriptor(&nothing, SECURITY_DESCRIPTOR_REVISION) ||
      !InitializeAcl(&empty, sizeof empty, ACL_REVISION) ||
      !SetSecurityDescriptorDacl(&nothing, TRUE, &empty, FALSE) ||
      !SetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION, &nothing))
    return false;
  HANDLE file =
      CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED;
  CloseHandle(file);
  return false;
}

}  // namespace testing_support
