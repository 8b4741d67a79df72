// SPDX-License-Identifier: MIT
// What the module loader checks on Windows in place of the header's size,
// which a DLL's exports do not carry.
#include <gtest/gtest.h>

#include <string>

#include "runtime/plugin_loader.h"

namespace {

TEST(WindowsModules, HeadersOutOfPlaceAreRefused) {
  struct Case {
    const char *path;
    const char *reason;
  } cases[] = {
      {SHORT_HEADER_PLUGIN_PATH,
       "its bbs_plugin_header does not lie whole in one section of the module's image"},
      {ENTRY_IN_DATA_PLUGIN_PATH,
       "its bbs_plugin_header's entry does not point into the module's code"},
      {CONST_HEADER_PLUGIN_PATH, "is read-only, but the host must write into it"},
  };
  for (const auto &c : cases) {
    runtime::Plugin plugin;
    std::string error;
    EXPECT_FALSE(plugin.load(c.path, error)) << c.path;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(WindowsModules, AModuleNamedWithoutAFolderIsAFileOfTheWorkingFolder) {
  runtime::Plugin plugin;
  std::string error;
  EXPECT_FALSE(plugin.load("kernel32.dll", error)) << "loaded the system's kernel32.dll";
  EXPECT_NE(error.find("cannot load plug-in module kernel32.dll"), std::string::npos) << error;
}

}  // namespace
