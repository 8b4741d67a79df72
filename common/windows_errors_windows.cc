// SPDX-License-Identifier: MIT
// Windows' errors as errno values.
#include "common/windows_errors.h"

#include <windows.h>

#include <cerrno>

namespace door {

// Turns Windows' error codes into errno values, so that callers can test and word failures as on
// POSIX; several codes share one value, and a code not listed becomes EIO.
int errno_of(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
      // nothing_at takes ENOENT to mean that the path is free, so a code added to this group makes
      // its file count as absent.
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_PIPE_BUSY:
      return EBUSY;
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
      return EPIPE;
    default:
      return EIO;
  }
}

int failed_with_last_error() {
  // Call it straight after the failure, before another system call can replace the last error.
  errno = errno_of(GetLastError());
  return -1;
}

}  // namespace door
