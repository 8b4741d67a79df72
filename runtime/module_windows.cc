// SPDX-License-Identifier: MIT
// Modules on Windows: LoadLibraryExW and GetProcAddress. A DLL's exports
// carry no size, so a header too short is told by where it lies and what it
// holds: the whole header must lie in one section of the module's own image,
// within the section's own size rather than its pages, and its entry must
// point into an executable section of that image. Writability is asked of
// the pages themselves with VirtualQuery.
#include "runtime/module_system.h"

#include <windows.h>

#include <cstdint>

#include "runtime/wide_path.h"

namespace runtime::module_system {

namespace {

// The section of the image at module that holds every byte from address to
// address + size, or null.
const IMAGE_SECTION_HEADER *section_holding(HMODULE module, const void *address, size_t size) {
  auto base = reinterpret_cast<uintptr_t>(module);
  auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
  auto *nt =
      reinterpret_cast<const IMAGE_NT_HEADERS *>(base + static_cast<uintptr_t>(dos->e_lfanew));
  uintptr_t from = reinterpret_cast<uintptr_t>(address);
  const IMAGE_SECTION_HEADER *section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    uintptr_t start = base + section->VirtualAddress;
    if (start <= from && from + size <= start + section->Misc.VirtualSize) return section;
  }
  return nullptr;
}

// The system's message for an error code, on one line.
std::string message_of(DWORD code) {
  wchar_t *text = nullptr;
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", length);
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.'))
    message.pop_back();
  if (message.empty()) return "error " + std::to_string(code);
  return utf8_of(message);
}

}  // namespace

void *open_module(const std::string &path, std::string &reason) {
  // What the module imports comes from its own folder or the system's,
  // never from the working directory or PATH; this wants a full path.
  HMODULE module = LoadLibraryExW(absolute_wide_path(path).c_str(), nullptr,
                                  LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) reason = message_of(GetLastError());
  return module;
}

plugin_header *exported_header(void *module) {
  return reinterpret_cast<plugin_header *>(
      GetProcAddress(static_cast<HMODULE>(module), PLUGIN_HEADER_SYMBOL));
}

void close_module(void *module) { FreeLibrary(static_cast<HMODULE>(module)); }

std::string header_flaw(void *module, const plugin_header *header) {
  auto *image = static_cast<HMODULE>(module);
  if (!section_holding(image, header, sizeof *header))
    return "its " PLUGIN_HEADER_SYMBOL " does not lie whole in one section of the module's image";
  if (!header->entry) return "";
  const IMAGE_SECTION_HEADER *code =
      section_holding(image, reinterpret_cast<const void *>(header->entry), 1);
  if (!code || !(code->Characteristics & IMAGE_SCN_MEM_EXECUTE))
    return "its " PLUGIN_HEADER_SYMBOL "'s entry does not point into the module's code";
  return "";
}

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

}  // namespace runtime::module_system
