// SPDX-License-Identifier: MIT
// The runtime's calls of Windows: files through the C runtime's descriptors,
// opened by their wide-character names and read in binary mode.
#include "runtime/system.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, whose types it takes.
#include <bcrypt.h>

#include <climits>

#include "runtime/wide_path.h"

namespace runtime::system {

const char *program_name() {
  static const std::string name = [] {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length;
    while ((length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()))) ==
               path.size() &&
           path.size() < 32768)
      path.resize(path.size() * 2);
    path.resize(length);
    std::wstring base = path.substr(path.find_last_of(L"\\/") + 1);
    if (base.size() > 4 && _wcsicmp(base.c_str() + base.size() - 4, L".exe") == 0)
      base.resize(base.size() - 4);
    return utf8_of(base);
  }();
  return name.c_str();
}

bool fill_random(void *buffer, size_t size) {
  return BCryptGenRandom(nullptr, static_cast<PUCHAR>(buffer), static_cast<ULONG>(size),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

unsigned long process_id() { return GetCurrentProcessId(); }

int open_regular_file(const std::string &path, size_t &size) {
  int fd = _wopen(wide_path(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  struct _stat64 info;
  if (_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    return -1;
  }
  size = static_cast<size_t>(info.st_size);
  return fd;
}

size_t file_size(int fd) {
  struct _stat64 info;
  return _fstat64(fd, &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
}

// Windows reads ahead by itself; a file opened for it is opened otherwise.
void expect_reading_through(int) {}

ptrdiff_t read_file(int fd, char *buffer, size_t size) {
  return _read(fd, buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
}

bool rewind_file(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }

void close_file(int fd) { _close(fd); }

}  // namespace runtime::system
