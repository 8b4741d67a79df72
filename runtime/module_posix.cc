// SPDX-License-Identifier: MIT
// Modules on a POSIX system: dlopen, the size of the header's symbol, and the
// program headers of the objects loaded.
#include "runtime/module_system.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>

namespace runtime::module_system {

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

}  // namespace

void *open_module(const std::string &path, std::string &reason) {
  // A name without a folder is a file here, not a library for the loader to search for.
  std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void *module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) reason = dlerror();
  return module;
}

plugin_header *exported_header(void *module) {
  return static_cast<plugin_header *>(dlsym(module, PLUGIN_HEADER_SYMBOL));
}

void close_module(void *module) { dlclose(module); }

std::string header_flaw(void *, const plugin_header *header) {
  Dl_info where;
  void *entry = nullptr;
  if (!dladdr1(header, &where, &entry, RTLD_DL_SYMENT) || !entry) return "";
  auto *symbol = static_cast<const ElfW(Sym) *>(entry);
  if (symbol->st_size >= sizeof(plugin_header)) return "";
  return "its " PLUGIN_HEADER_SYMBOL " has " + std::to_string(symbol->st_size) +
         " bytes, not the " + std::to_string(sizeof(plugin_header)) + " of a header";
}

bool writable(const void *address, size_t size) {
  Segments range{reinterpret_cast<uintptr_t>(address), reinterpret_cast<uintptr_t>(address) + size};
  dl_iterate_phdr(check_object, &range);
  return range.writable;
}

}  // namespace runtime::module_system
