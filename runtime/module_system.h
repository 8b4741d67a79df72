// SPDX-License-Identifier: MIT
// What the module loader asks of the system: loading a module's file, its
// exported header, and what the system knows of the memory the header lies
// in. One implementation for POSIX (dlopen), one for Windows (LoadLibraryExW).
#ifndef RUNTIME_MODULE_SYSTEM_H
#define RUNTIME_MODULE_SYSTEM_H

#include "runtime/host_side.h"

#include <cstddef>
#include <string>

#include "host/host_services.h"

namespace runtime::module_system {

// Loads the module file at path, which is never a name for the system to
// search for; null, with the system's reason in reason, when it cannot.
void *open_module(const std::string &path, std::string &reason);
// The module's exported header, or null.
plugin_header *exported_header(void *module);
void close_module(void *module);

// Why the exported header is not a whole header, as far as the system can
// tell from its symbol or its place in the module; empty when nothing says so.
std::string header_flaw(void *module, const plugin_header *header);

// Whether every byte from address to address + size may be written now.
bool writable(const void *address, size_t size);

}  // namespace runtime::module_system

#endif
