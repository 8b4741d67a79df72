// SPDX-License-Identifier: MIT
// Modules that others could have changed, refused on Windows from the access
// lists of the file and its folder before any of their code runs.
#include <aclapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

#include "runtime/plugin_loader.h"
#include "tests/test_support.h"

namespace {

// The access list of the file or folder at path, and a group's SID.
struct AccessList {
  AccessList(const std::filesystem::path &path, WELL_KNOWN_SID_TYPE group) {
    read = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                 nullptr, &list, nullptr, &descriptor) == ERROR_SUCCESS;
    DWORD size = sizeof sid;
    CreateWellKnownSid(group, nullptr, sid, &size);
  }
  ~AccessList() { LocalFree(descriptor); }
  AccessList(const AccessList &) = delete;
  AccessList &operator=(const AccessList &) = delete;

  bool read = false;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  BYTE sid[SECURITY_MAX_SID_SIZE];
};

// Grants a group these rights on the file or folder at path, beside what
// its access list holds already.
bool grant(const std::filesystem::path &path, WELL_KNOWN_SID_TYPE group, DWORD rights) {
  AccessList acl(path, group);
  if (!acl.read) return false;
  EXPLICIT_ACCESS_W access = {};
  access.grfAccessPermissions = rights;
  access.grfAccessMode = GRANT_ACCESS;
  access.grfInheritance = NO_INHERITANCE;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.ptstrName = reinterpret_cast<LPWSTR>(acl.sid);
  PACL updated = nullptr;
  bool granted = SetEntriesInAclW(1, &access, acl.list, &updated) == ERROR_SUCCESS &&
                 SetNamedSecurityInfoW(const_cast<wchar_t *>(path.c_str()), SE_FILE_OBJECT,
                                       DACL_SECURITY_INFORMATION, nullptr, nullptr, updated,
                                       nullptr) == ERROR_SUCCESS;
  LocalFree(updated);
  return granted;
}

// Whether the access list of path holds an entry for the group: wine keeps
// only what the file's POSIX mode bits can say, which names no group but
// Everyone.
bool holds_entry_for(const std::filesystem::path &path, WELL_KNOWN_SID_TYPE group) {
  AccessList acl(path, group);
  if (!acl.read) return false;
  for (DWORD i = 0; acl.list && i < acl.list->AceCount; ++i) {
    ACCESS_ALLOWED_ACE *entry = nullptr;
    if (GetAce(acl.list, i, reinterpret_cast<void **>(&entry)) &&
        EqualSid(acl.sid, reinterpret_cast<PSID>(&entry->SidStart)))
      return true;
  }
  return false;
}

struct Case {
  const char *name;
  bool on_folder;
  WELL_KNOWN_SID_TYPE group;
  DWORD rights;
  std::string reason;  // empty: it loads
};

// Each case's module is a copy of the plug-in in a folder of its own.
void expect_refusals(const Case *cases, size_t count) {
  testing_support::TempDir dir;
  for (const Case &c : std::span(cases, count)) {
    std::filesystem::path folder = dir.path() / c.name;
    std::filesystem::create_directory(folder);
    std::filesystem::path module = folder / "quote-plugin.dll";
    std::filesystem::copy_file(QUOTE_PLUGIN_PATH, module);
    std::filesystem::path granted = c.on_folder ? folder : module;
    ASSERT_TRUE(grant(granted, c.group, c.rights)) << c.name;
    if (!holds_entry_for(granted, c.group))
      GTEST_SKIP() << "this system keeps no access list entry for the group of " << c.name;
    runtime::Plugin plugin;
    std::string error;
    EXPECT_EQ(plugin.load(module.string(), error), c.reason.empty()) << c.name << ": " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

TEST(WindowsModuleTrust, ModulesEveryoneCouldChangeAreRefused) {
  const Case cases[] = {
      {"kept", false, WinWorldSid, FILE_GENERIC_READ, ""},
      {"file", false, WinWorldSid, FILE_WRITE_DATA, "it is writable by Everyone"},
      {"file-generic", false, WinWorldSid, GENERIC_WRITE, "it is writable by Everyone"},
      {"folder", true, WinWorldSid, FILE_ADD_FILE, "is writable by Everyone"},
  };
  expect_refusals(cases, std::size(cases));
}

TEST(WindowsModuleTrust, ModulesUsersCouldChangeAreRefused) {
  const Case cases[] = {
      {"file-users", false, WinBuiltinUsersSid, GENERIC_WRITE, "it is writable by Users"},
      {"file-authenticated", false, WinAuthenticatedUserSid, WRITE_DAC,
       "it is writable by Authenticated Users"},
      {"folder-users", true, WinBuiltinUsersSid, FILE_DELETE_CHILD, "is writable by Users"},
  };
  expect_refusals(cases, std::size(cases));
}

}  // namespace
