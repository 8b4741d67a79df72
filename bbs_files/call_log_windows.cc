// SPDX-License-Identifier: MIT
// The call log on Windows: each line goes out at the file's end under an
// exclusive LockFileEx of the whole file; the size before it is taken under
// the lock, so that a short write (a full disk) is undone by cutting the file
// back to it. LockFileEx and the cutting need the right to write data, which
// makes the handle no append handle by itself: each write asks for the end.
#include "bbs_files/call_log.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "common/windows_errors.h"
#include "runtime/wide_path.h"

namespace door {

namespace {

// Other nodes hold the lock for one write; one that holds it longer is not
// waited for past this, as on POSIX systems. Windows sleeps in steps of its
// timer, often 15.6 ms, so the wait is bounded by time, and by tries.
constexpr ULONGLONG LockWaitMs = 2000;
constexpr DWORD LockPauseMs = 2;
constexpr ULONGLONG LockTries = LockWaitMs;

// The whole file, as far as it can ever reach.
constexpr DWORD Everything = MAXDWORD;

// 0, LogLocked, or an errno.
int lock(HANDLE log) {
  ULONGLONG start = GetTickCount64();
  for (ULONGLONG tries = 0; tries < LockTries && GetTickCount64() - start < LockWaitMs; ++tries) {
    OVERLAPPED whole = {};
    if (LockFileEx(log, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, Everything,
                   Everything, &whole))
      return 0;
    if (GetLastError() != ERROR_LOCK_VIOLATION) return errno_of(GetLastError());
    Sleep(LockPauseMs);
  }
  return LogLocked;
}

// Writes the whole line at the end, or leaves the file as it was.
int write_whole(HANDLE log, const char *line, size_t length) {
  LARGE_INTEGER before;
  if (!GetFileSizeEx(log, &before)) return errno_of(GetLastError());
  size_t done = 0;
  int failure = 0;
  while (done < length) {
    OVERLAPPED at_end = {};
    at_end.Offset = at_end.OffsetHigh = MAXDWORD;
    DWORD wrote = 0;
    DWORD chunk = static_cast<DWORD>(length - done < (1u << 30) ? length - done : 1u << 30);
    if (!WriteFile(log, line + done, chunk, &wrote, &at_end)) {
      failure = errno_of(GetLastError());
      break;
    }
    if (wrote == 0) {
      failure = EIO;
      break;
    }
    done += wrote;
  }
  if (failure != 0 && done > 0 &&
      !(SetFilePointerEx(log, before, nullptr, FILE_BEGIN) && SetEndOfFile(log)))
    return errno_of(GetLastError());
  return failure;
}

// This process's user by name, as Windows gives it.
std::string this_user() {
  wchar_t name[257];
  DWORD size = sizeof name / sizeof name[0];
  if (!GetUserNameW(name, &size) || size == 0) return "of this process";
  return runtime::utf8_of(std::wstring_view(name, size - 1));
}

bool exists(const std::string &path) {
  return GetFileAttributesW(runtime::wide_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string folder_of(const std::string &path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

}  // namespace

// Access denied stands for whatever keeps the user out: the file's or the
// folder's access list, a read-only file.
std::string log_open_failure(const std::string &path, int failure) {
  if (failure != ENOENT && failure != EACCES) return log_failure(path, failure);
  std::string folder = folder_of(path);
  bool folder_exists = exists(folder);
  if (failure == ENOENT) {
    if (folder_exists) return log_failure(path, failure);
    return log_failure_saying(path, "the folder " + folder + " does not exist");
  }
  if (!folder_exists) return log_failure(path, failure);
  std::string user = "the user " + this_user();
  if (exists(path)) return log_failure_saying(path, user + " may not write it");
  return log_failure_saying(path, user + " may not write the folder " + folder);
}

int open_log(const char *path, int &failure) {
  std::wstring name = runtime::wide_path(path);
  HANDLE log = CreateFileW(name.c_str(), FILE_APPEND_DATA | FILE_WRITE_DATA | FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    DWORD attributes = GetFileAttributesW(name.c_str());
    bool folder = error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                  (attributes & FILE_ATTRIBUTE_DIRECTORY);
    failure = folder ? EISDIR : errno_of(error);
    return -1;
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(log), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(log);
    failure = EMFILE;
  }
  return fd;
}

int append_log_line(int fd, const char *line, size_t length) {
  auto log = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (log == INVALID_HANDLE_VALUE) return EBADF;
  if (GetFileType(log) != FILE_TYPE_DISK) return LogNotRegular;
  if (int failure = lock(log)) return failure;
  int failure = write_whole(log, line, length);
  OVERLAPPED whole = {};
  if (!UnlockFileEx(log, 0, Everything, Everything, &whole) && failure == 0)
    failure = errno_of(GetLastError());
  return failure;
}

}  // namespace door
