// dlopen of a module and the check of its contract version.
#include "host/plugin_loader.h"

#include <dlfcn.h>

namespace runtime {

Plugin::~Plugin() {
  // Terminate runs only once bind has run, and before dlclose, which may unmap its code.
  if (initialised_ && header_->terminate) header_->terminate();
  if (module_) dlclose(module_);
}

bool Plugin::load(const std::string &path, std::string &error) {
  // A name without a folder is a file here, not a library for the loader to search for.
  std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW makes an unresolved symbol fail here rather than in a later call; RTLD_LOCAL keeps
  // the module's names from resolving those of other modules.
  module_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module_) {
    error = "cannot load plug-in module " + path + ": " + dlerror();
    return false;
  }
  auto *header = static_cast<plugin_header *>(dlsym(module_, PLUGIN_HEADER_SYMBOL));
  // On this failure and the next the module stays open until the destructor closes it.
  if (!header) {
    error = path + " is not a plug-in module: it exports no " PLUGIN_HEADER_SYMBOL;
    return false;
  }
  if (!adopt(header, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool Plugin::adopt(plugin_header *header, std::string &error) {
  // With the host at 1.0, modules of 1.1 and 2.0 are both refused.
  if (header->contract_major != HOST_CONTRACT_MAJOR ||
      header->contract_minor > HOST_CONTRACT_MINOR) {
    error = "built for host contract " + std::to_string(header->contract_major) + "." +
            std::to_string(header->contract_minor) + ", but this host speaks " +
            std::to_string(HOST_CONTRACT_MAJOR) + "." + std::to_string(HOST_CONTRACT_MINOR);
    return false;
  }
  if (!header->entry) {
    error = "the module has no entry";
    return false;
  }
  header_ = header;
  return true;
}

// Needs a successful load. Only pointers are stored, so what they point to must outlive the
// module's use of it. Binding again replaces them without a second initialise.
void Plugin::bind(const host_service *table, void *host_data, const char *directory) {
  header_->services = table;
  header_->host_data = host_data;
  header_->variables.host_directory = directory;
  // Initialise may call services, so the header is filled first.
  if (!initialised_ && header_->initialise) header_->initialise();
  initialised_ = true;
}

// Needs bind first, since the entry reaches its services through the header.
int Plugin::enter(int16_t argc, const char *const *argv) { return header_->entry(argc, argv); }

}  // namespace runtime
