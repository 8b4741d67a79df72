// SPDX-License-Identifier: MIT
// Loading a module and the checks of its header before the host writes to it.
#include "runtime/plugin_loader.h"

#include "runtime/module_system.h"
#include "runtime/trusted_module.h"

namespace runtime {

// Takes a module from a path to a callable entry and back out again. load passes the path through
// trusted_module, opens the file and finds its header; adopt checks that header and alone points
// header_ at it. bind and enter use header_ without a test, so a load or adopt must have returned
// true first. unload runs terminate while the module is still loaded, then clears the fields so
// that a second call, such as the destructor's, does nothing.
void Plugin::unload() {
  if (initialised_ && header_->terminate) header_->terminate();
  initialised_ = false;
  header_ = nullptr;
  if (module_) module_system::close_module(module_);
  module_ = nullptr;
}

bool Plugin::load(const std::string &path, std::string &error) {
  // Its code, constructors first, runs only from a file that no one else could have written.
  std::string file = trusted_module(path, error);
  if (file.empty()) return false;
  std::string reason;
  module_ = module_system::open_module(file, reason);
  if (!module_) {
    error = "cannot load plug-in module " + path + ": " + reason;
    return false;
  }
  plugin_header *header = module_system::exported_header(module_);
  if (!header) {
    error = path + " is not a plug-in module: it exports no " PLUGIN_HEADER_SYMBOL;
    return false;
  }
  // This comes before adopt, which reads fields that a short header would not have.
  if (std::string flaw = module_system::header_flaw(module_, header); !flaw.empty()) {
    error = path + ": " + flaw;
    return false;
  }
  if (!adopt(header, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool Plugin::adopt(plugin_header *header, std::string &error) {
  // A host at 2.3 takes a header of 2.1, but refuses 2.4 and 3.0.
  if (header->contract_major != HOST_CONTRACT_MAJOR ||
      header->contract_minor > HOST_CONTRACT_MINOR) {
    error = "built for host contract " + std::to_string(header->contract_major) + "." +
            std::to_string(header->contract_minor) + ", but this host speaks " +
            std::to_string(HOST_CONTRACT_MAJOR) + "." + std::to_string(HOST_CONTRACT_MINOR);
    return false;
  }
  if (!module_system::writable(header, sizeof *header)) {
    error = "its " PLUGIN_HEADER_SYMBOL " is read-only, but the host must write into it";
    return false;
  }
  if (!header->entry) {
    error = "the module has no entry";
    return false;
  }
  header_ = header;
  return true;
}

void Plugin::bind(const host_service *table, void *host_data, const char *directory) {
  header_->services = table;
  header_->host_data = host_data;
  header_->variables.host_directory = directory;
  // The fields are set first, so the hook can already call the host; a later bind replaces them
  // without running it again.
  if (!initialised_ && header_->initialise) header_->initialise();
  initialised_ = true;
}

int Plugin::enter(int16_t argc, const char *const *argv) { return header_->entry(argc, argv); }

}  // namespace runtime
