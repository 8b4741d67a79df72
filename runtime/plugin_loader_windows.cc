// SPDX-License-Identifier: MIT
// LoadLibraryW of a module and the checks of its header before the host writes
// to it. A DLL's exports carry no size, so a header too short is caught by
// where it lies and what it holds: the whole header must lie in one section
// of the module's own image, in pages that are writable now, and its entry
// must point into an executable section of that image. The bytes past a short
// header are the module's other data, which almost never make such an entry;
// reading them stays within the module's section.
#include "runtime/plugin_loader.h"

#include <windows.h>

#include <cstdint>

#include "runtime/wide_path.h"

namespace runtime {

namespace {

// The section of the image at module that holds every byte from address to
// address + size, or null.
const IMAGE_SECTION_HEADER *section_holding(HMODULE module, const void *address, size_t size) {
  auto base = reinterpret_cast<uintptr_t>(module);
  auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
  auto *nt =
      reinterpret_cast<const IMAGE_NT_HEADERS *>(base + static_cast<uintptr_t>(dos->e_lfanew));
  uintptr_t from = reinterpret_cast<uintptr_t>(address);
  if (from < base) return nullptr;
  const IMAGE_SECTION_HEADER *section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    uintptr_t start = base + section->VirtualAddress;
    if (start <= from && from + size <= start + section->Misc.VirtualSize) return section;
  }
  return nullptr;
}

// The module whose image holds address, or null.
HMODULE module_holding(const void *address) {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      static_cast<LPCWSTR>(address), &module);
  return module;
}

// Whether every page from address to address + size may be written now.
bool writable(const void *address, size_t size) {
  constexpr DWORD Writable =
      PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  auto from = static_cast<const char *>(address);
  const char *to = from + size;
  while (from < to) {
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(from, &region, sizeof region) == 0 || region.State != MEM_COMMIT ||
        !(region.Protect & Writable) || (region.Protect & PAGE_GUARD))
      return false;
    from = static_cast<const char *>(region.BaseAddress) + region.RegionSize;
  }
  return true;
}

// Whether the header lies whole in a section of the image that holds it, and
// its entry in an executable section of the same image.
bool well_placed(const plugin_header *header, std::string &error) {
  HMODULE module = module_holding(header);
  if (!module || !section_holding(module, header, sizeof *header)) {
    error = "its " PLUGIN_HEADER_SYMBOL " does not lie whole in one section of the module's image";
    return false;
  }
  const IMAGE_SECTION_HEADER *code =
      header->entry ? section_holding(module, reinterpret_cast<const void *>(header->entry), 1)
                    : nullptr;
  if (header->entry && (!code || !(code->Characteristics & IMAGE_SCN_MEM_EXECUTE))) {
    error = "its " PLUGIN_HEADER_SYMBOL
            "'s entry is not in the module's code: the header is too short or malformed";
    return false;
  }
  return true;
}

}  // namespace

void Plugin::unload() {
  if (initialised_ && header_->terminate) header_->terminate();
  initialised_ = false;
  header_ = nullptr;
  if (module_) FreeLibrary(static_cast<HMODULE>(module_));
  module_ = nullptr;
}

bool Plugin::load(const std::string &path, std::string &error) {
  // The module's own folder first for what it imports; never the current one.
  HMODULE module = LoadLibraryExW(absolute_wide_path(path).c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) {
    error = "cannot load plug-in module " + path + ": error " + std::to_string(GetLastError());
    return false;
  }
  module_ = module;
  auto *header = reinterpret_cast<plugin_header *>(GetProcAddress(module, PLUGIN_HEADER_SYMBOL));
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
  if (header->contract_major != HOST_CONTRACT_MAJOR ||
      header->contract_minor > HOST_CONTRACT_MINOR) {
    error = "built for host contract " + std::to_string(header->contract_major) + "." +
            std::to_string(header->contract_minor) + ", but this host speaks " +
            std::to_string(HOST_CONTRACT_MAJOR) + "." + std::to_string(HOST_CONTRACT_MINOR);
    return false;
  }
  if (!well_placed(header, error)) return false;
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
