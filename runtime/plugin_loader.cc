// SPDX-License-Identifier: MIT
// dlopen of a module and the checks of its header before the host writes to it.
#include "runtime/plugin_loader.h"

#include <dlfcn.h>
#include <link.h>

#include <unistd.h>

#include <cstdint>

#include "runtime/trusted_module.h"

namespace runtime {

namespace {

// Whether every byte from address to address + size lies in a segment that
// the loader left writable: a loaded segment that is written to, less the
// pages that it makes read-only once it has relocated them (RELRO), rounded
// as the loader rounds them. The program headers of the objects loaded tell
// this without a system call, where a reading of /proc/self/maps takes as
// long as the rest of the start-up. An address in no loaded object is taken
// as not writable.
struct Segments {
  uintptr_t from, to;
  bool writable = false;
};

int check_object(dl_phdr_info *object, size_t, void *data) {
  auto &range = *static_cast<Segments *>(data);
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  bool inside = false, written = false, protected_after = false;
  for (int i = 0; i < object->dlpi_phnum; ++i) {
    const ElfW(Phdr) &segment = object->dlpi_phdr[i];
    uintptr_t start = object->dlpi_addr + segment.p_vaddr;
    uintptr_t end = start + segment.p_memsz;
    if (segment.p_type == PT_LOAD && start <= range.from && range.to <= end) {
      inside = true;
      written = segment.p_flags & PF_W;
    }
    if (segment.p_type == PT_GNU_RELRO) {
      start &= ~(page - 1);
      end &= ~(page - 1);
      protected_after = protected_after || (range.from < end && start < range.to);
    }
  }
  if (!inside) return 0;
  range.writable = written && !protected_after;
  return 1;
}

bool writable(const void *address, size_t size) {
  Segments range{reinterpret_cast<uintptr_t>(address), reinterpret_cast<uintptr_t>(address) + size};
  dl_iterate_phdr(check_object, &range);
  return range.writable;
}

}  // namespace

void Plugin::unload() {
  if (initialised_ && header_->terminate) header_->terminate();
  initialised_ = false;
  header_ = nullptr;
  if (module_) dlclose(module_);
  module_ = nullptr;
}

bool Plugin::load(const std::string &path, std::string &error) {
  // Its code, constructors first, runs only from a file that no one else could have written.
  std::string file = trusted_module(path, error);
  if (file.empty()) return false;
  module_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module_) {
    error = "cannot load plug-in module " + path + ": " + dlerror();
    return false;
  }
  auto *header = static_cast<plugin_header *>(dlsym(module_, PLUGIN_HEADER_SYMBOL));
  if (!header) {
    error = path + " is not a plug-in module: it exports no " PLUGIN_HEADER_SYMBOL;
    return false;
  }
  Dl_info where;
  void *entry = nullptr;
  if (dladdr1(header, &where, &entry, RTLD_DL_SYMENT) && entry &&
      static_cast<const ElfW(Sym) *>(entry)->st_size < sizeof(plugin_header)) {
    auto *symbol = static_cast<const ElfW(Sym) *>(entry);
    error = path + ": its " PLUGIN_HEADER_SYMBOL " has " + std::to_string(symbol->st_size) +
            " bytes, not the " + std::to_string(sizeof(plugin_header)) + " of a header";
    return false;
  }
  if (!adopt(header, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool Plugin::adopt(plugin_header *header, std::string &error) {
  if (header->contract_major != HOST_CONTRACT_MAJOR ||
      header->contract_minor > HOST_CONTRACT_MINOR) {
    error = "built for host contract " + std::to_string(header->contract_major) + "." +
            std::to_string(header->contract_minor) + ", but this host speaks " +
            std::to_string(HOST_CONTRACT_MAJOR) + "." + std::to_string(HOST_CONTRACT_MINOR);
    return false;
  }
  if (!writable(header, sizeof *header)) {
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
  if (!initialised_ && header_->initialise) header_->initialise();
  initialised_ = true;
}

int Plugin::enter(int16_t argc, const char *const *argv) { return header_->entry(argc, argv); }

}  // namespace runtime
