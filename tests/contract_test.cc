// SPDX-License-Identifier: MIT
// The contract between host and module: versions and loading.
#include <gtest/gtest.h>

#include "runtime/plugin_loader.h"
#include "tests/test_platform.h"

namespace {

// The counterpart of the refusals below: a host that refused every module would pass those, but
// not this.
TEST(Contract, TheBuiltModuleLoads) {
  runtime::Plugin plugin;
  std::string error;
  EXPECT_TRUE(plugin.load(QUOTE_PLUGIN_PATH, error)) << error;
}

TEST(Contract, ModulesThatCannotServeAreRefusedWithAReason) {
  struct Case {
    const char *path;
    // A piece of the error, looked for with find, since the message may say more around it.
    const char *reason;
  } cases[] = {
      {WRONG_CONTRACT_PLUGIN_PATH, "built for host contract 2.0, but this host speaks 1.0"},
      {NEWER_MINOR_PLUGIN_PATH, "built for host contract 1.7, but this host speaks 1.0"},
      {NOT_A_PLUGIN_PATH, "is not a plug-in module: it exports no bbs_plugin_header"},
      {"/nonexistent/module.so", "cannot load plug-in module /nonexistent/module.so"},
      {CONST_HEADER_PLUGIN_PATH, "is read-only, but the host must write into it"},
      {SHORT_HEADER_PLUGIN_PATH, testing_support::ShortHeaderRefusal},
  };
  for (const auto &c : cases) {
    // A new Plugin for each module, so each refusal is judged from the same starting state and the
    // error holds this load's text alone.
    runtime::Plugin plugin;
    std::string error;
    EXPECT_FALSE(plugin.load(c.path, error)) << c.path;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
