// SPDX-License-Identifier: MIT
// Loading a plug-in module and binding it to a host.
#ifndef RUNTIME_PLUGIN_LOADER_H
#define RUNTIME_PLUGIN_LOADER_H

#include "runtime/host_side.h"

#include <string>

#include "host/host_services.h"

namespace runtime {

class Plugin {
 public:
  Plugin() = default;
  Plugin(const Plugin &) = delete;
  Plugin &operator=(const Plugin &) = delete;
  ~Plugin() { unload(); }

  // Loads the module at path, once it and its folders pass trusted_module,
  // and checks that it speaks this host's contract
  // and that its header is whole and writable, as the host must write into it.
  // On failure returns false with one line for the user in error.
  bool load(const std::string &path, std::string &error);
  // Takes a header linked into this program, checked as load checks one.
  bool adopt(plugin_header *header, std::string &error);

  // Hands the module the host's table, data and directory, then runs its
  // initialise hook. The three must outlive the plug-in.
  void bind(const host_service *table, void *host_data, const char *directory);

  // Calls the module's entry and returns its result.
  int enter(int16_t argc, const char *const *argv);

  // Runs the module's terminate hook, when it was initialised, and unloads it;
  // the hook may still call the host.
  void unload();

 private:
  void *module_ = nullptr;
  plugin_header *header_ = nullptr;
  bool initialised_ = false;
};

}  // namespace runtime

#endif
