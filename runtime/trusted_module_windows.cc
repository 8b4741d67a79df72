// SPDX-License-Identifier: MIT
// The checks of a module file and its folder on Windows, from their access
// lists: a file that Everyone, Users or Authenticated Users may change, or a
// folder where they may add, remove or rename entries, is refused. The
// folders above the module's own are not walked as on POSIX systems: Windows
// has no sticky folder, and wine shows one (/tmp) as a folder that anyone
// may change.
#include "runtime/trusted_module.h"

#include <aclapi.h>
#include <windows.h>

#include "runtime/wide_path.h"

namespace runtime {

namespace {

// The rights whose grant to others makes a file, or a folder, untrusted.
constexpr DWORD FileChanges = FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | DELETE;
constexpr DWORD FolderChanges =
    FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | DELETE;

struct Group {
  WELL_KNOWN_SID_TYPE sid;
  const char *name;
};
constexpr Group Others[] = {{WinWorldSid, "Everyone"},
                            {WinBuiltinUsersSid, "Users"},
                            {WinAuthenticatedUserSid, "Authenticated Users"}};

// Why the access list of the file or folder at path lets others change it,
// or empty.
std::string distrust(const std::wstring &path, DWORD changes) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return "without an access list that can be read";
  std::string why;
  if (!dacl) why = "open to anyone: it has no access list";
  GENERIC_MAPPING generic = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                             FILE_ALL_ACCESS};
  for (DWORD i = 0; dacl && why.empty() && i < dacl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE *entry = nullptr;
    if (!GetAce(dacl, i, reinterpret_cast<void **>(&entry))) continue;
    // Entries that only pass on to what a folder holds do not apply to it.
    if (entry->Header.AceType != ACCESS_ALLOWED_ACE_TYPE ||
        (entry->Header.AceFlags & INHERIT_ONLY_ACE))
      continue;
    DWORD mask = entry->Mask;
    MapGenericMask(&mask, &generic);
    if (!(mask & changes)) continue;
    for (const Group &group : Others) {
      BYTE sid[SECURITY_MAX_SID_SIZE];
      DWORD size = sizeof sid;
      if (CreateWellKnownSid(group.sid, nullptr, sid, &size) &&
          EqualSid(sid, reinterpret_cast<PSID>(&entry->SidStart)))
        why = std::string("writable by ") + group.name;
    }
  }
  LocalFree(descriptor);
  return why;
}

// The file's path with links resolved, as the system opens it, or empty.
std::wstring final_path(const std::wstring &path) {
  HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return L"";
  std::wstring final(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                           FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (length >= final.size()) {
    final.resize(length);
    length = GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()),
                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  CloseHandle(file);
  final.resize(length < final.size() ? length : 0);
  return final;
}

// A path as the user would write it, without the "\\?\" of a long one.
std::string shown(const std::wstring &path) {
  if (path.starts_with(L"\\\\?\\UNC\\")) return "\\\\" + utf8_of(path.substr(8));
  if (path.starts_with(L"\\\\?\\")) return utf8_of(path.substr(4));
  return utf8_of(path);
}

}  // namespace

std::string trusted_module(const std::string &path, std::string &error) {
  std::wstring real = final_path(absolute_wide_path(path));
  DWORD attributes = real.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(real.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    error = "cannot load plug-in module " + path + ": no such file";
    return "";
  }
  std::string why =
      attributes & FILE_ATTRIBUTE_DIRECTORY ? "not a regular file" : distrust(real, FileChanges);
  std::string named = "it";
  if (why.empty()) {
    std::wstring folder = real.substr(0, real.find_last_of(L'\\'));
    why = distrust(folder, FolderChanges);
    named = "its folder " + shown(folder);
  }
  if (why.empty()) return utf8_of(real);
  error = "refusing the plug-in module " + path + ": " + named + " is " + why;
  return "";
}

}  // namespace runtime
