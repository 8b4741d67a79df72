// SPDX-License-Identifier: MIT
// The callers' record files on Windows: LockFileEx, and reads and writes at
// the file's start.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "common/windows_errors.h"
#include "door/memory_file.h"
#include "runtime/wide_path.h"

namespace door {

namespace {

// As on POSIX systems, bounded by time and by tries, as Sleep's steps are
// often 15.6 ms.
constexpr ULONGLONG LockWaitMs = 2000;
constexpr DWORD LockPauseMs = 2;

constexpr DWORD Everything = MAXDWORD;

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

int open_memory_file(const std::string &path, bool create, int &failure) {
  std::wstring name = runtime::wide_path(path);
  // A record only read (--list's) may be the sysop's to read alone.
  HANDLE file = CreateFileW(name.c_str(), create ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            create ? OPEN_ALWAYS : OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    failure = errno_of(GetLastError());
    return -1;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    failure = MemoryNotRegular;
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    failure = EMFILE;
  }
  return fd;
}

void close_memory_file(int fd) { _close(fd); }

// The folder's access list decides what this user may make in it, which a
// record's first run tells.
std::string why_not_a_memory_folder(const std::string &dir) {
  DWORD attributes = GetFileAttributesW(runtime::wide_path(dir).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::strerror(errno_of(GetLastError()));
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::strerror(ENOTDIR);
  return "";
}

int lock_memory_file(int fd) {
  HANDLE file = handle_of(fd);
  ULONGLONG start = GetTickCount64();
  for (ULONGLONG tries = 0; tries < LockWaitMs && GetTickCount64() - start < LockWaitMs; ++tries) {
    OVERLAPPED whole = {};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, Everything,
                   Everything, &whole))
      return 0;
    if (GetLastError() != ERROR_LOCK_VIOLATION) return errno_of(GetLastError());
    Sleep(LockPauseMs);
  }
  return MemoryLocked;
}

void unlock_memory_file(int fd) {
  OVERLAPPED whole = {};
  UnlockFileEx(handle_of(fd), 0, Everything, Everything, &whole);
}

int read_memory_record(int fd, unsigned char *bytes, size_t size, size_t &got) {
  OVERLAPPED at_start = {};
  DWORD read = 0;
  got = 0;
  if (!ReadFile(handle_of(fd), bytes, static_cast<DWORD>(size), &read, &at_start) &&
      GetLastError() != ERROR_HANDLE_EOF)
    return errno_of(GetLastError());
  got = read;
  return 0;
}

int write_memory_record(int fd, const unsigned char *bytes, size_t size, bool was_longer) {
  OVERLAPPED at_start = {};
  DWORD wrote = 0;
  if (!WriteFile(handle_of(fd), bytes, static_cast<DWORD>(size), &wrote, &at_start))
    return errno_of(GetLastError());
  if (wrote != size) return EIO;
  // A longer file, corrupt, would stay so.
  return was_longer ? _chsize_s(fd, static_cast<__int64>(size)) : 0;
}

std::string machine_identity() {
  char guid[64] = {};
  DWORD size = sizeof guid;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Cryptography", "MachineGuid",
                   RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, guid, &size) != ERROR_SUCCESS)
    return "";
  return guid;
}

}  // namespace door
