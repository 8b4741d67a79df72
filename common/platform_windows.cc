// SPDX-License-Identifier: MIT
// quote-door's calls of Windows for its files: opened by their wide-character
// names, shared as POSIX files are, read and written in binary mode.
#include "common/platform.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>

#include "common/windows_errors.h"
#include "runtime/wide_path.h"

namespace door {

// Does the file work through Windows handles, wrapped in C runtime descriptors where the callers
// need them. open_existing opens by wide path for both open_for_reading and is_regular_file, and
// kind_of sorts the handle. Functions that take a descriptor either use the runtime's own calls or
// fetch the handle back with _get_osfhandle, which leaves its ownership with the descriptor.
const char *const PathSeparators = "\\/";
const char PathSeparator = '\\';
const char *const LineHandleWord = "handle";

namespace {

// Other programs may write, rename or delete a file while it is open here.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A folder opens only with backup semantics, which change nothing else for
// a caller without the backup privilege.
HANDLE open_existing(const std::string &path, DWORD access) {
  return CreateFileW(runtime::wide_path(path).c_str(), access, ShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FileKind kind_of(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  // The type is asked first: pipes, consoles and other devices are not disk files and end as
  // Other.
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info))
    return FileKind::Other;
  return info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::Folder : FileKind::Regular;
}

}  // namespace

// Nothing to do: a handle the run opens never becomes a standard handle, and
// the C runtime keeps descriptors 0, 1 and 2 for the standard streams even
// when the process has no such handle, so no file can take their numbers.
bool open_closed_standard_streams(std::string &) { return true; }

int open_for_reading(const std::string &path, FileKind &kind) {
  HANDLE file = open_existing(path, GENERIC_READ);
  if (file == INVALID_HANDLE_VALUE) return failed_with_last_error();
  kind = kind_of(file);
  // From here the descriptor owns the handle, and closing it closes both. Only when no descriptor
  // could be made is the handle closed directly.
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    errno = EMFILE;
  }
  return fd;
}

bool is_symbolic_link(const std::string &path) {
  // These are the attributes of the link itself, so a link whose target is gone still answers.
  DWORD attributes = GetFileAttributesW(runtime::wide_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool is_regular_file(const std::string &path) {
  // Asking only for attributes lets a file count as regular even when its contents may not be
  // read.
  HANDLE file = open_existing(path, FILE_READ_ATTRIBUTES);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool regular = kind_of(file) == FileKind::Regular;
  CloseHandle(file);
  return regular;
}

bool nothing_at(const std::string &path) {
  HANDLE file = open_existing(path, FILE_READ_ATTRIBUTES);
  if (file == INVALID_HANDLE_VALUE) return errno_of(GetLastError()) == ENOENT;
  CloseHandle(file);
  return false;
}

ptrdiff_t read_at(int fd, char *buffer, size_t size, uint64_t offset) {
  // The position is moved and then put back, so two threads must not use one descriptor here at
  // once.
  __int64 position = _lseeki64(fd, 0, SEEK_CUR);
  if (position < 0 || _lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) return -1;
  // _read takes no count above INT_MAX, so a larger request comes back short.
  int got = _read(fd, buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
  // Kept because the seek back may overwrite the errno of a failed read.
  int failure = errno;
  _lseeki64(fd, position, SEEK_SET);
  errno = failure;
  return got;
}

FileIdentity identity_of(int fd) {
  BY_HANDLE_FILE_INFORMATION info = {};
  GetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &info);
  // The two halves make one 64-bit number: high 1 and low 2 give 4294967298.
  return {info.dwVolumeSerialNumber,
          static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

std::string local_time_stamp(std::time_t when) {
  std::tm local{};
  if (localtime_s(&local, &when) != 0) return "-";
  char time[40];
  size_t length = std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%S", &local);
  // Windows' strftime gives %z as the zone's name: the offset is the local
  // time read as UTC, less the time itself.
  std::tm as_utc = local;
  // At UTC+1 the local time read as UTC lies 3600 seconds ahead, which gives 60 minutes and
  // "+01:00".
  long long minutes = static_cast<long long>(_mkgmtime(&as_utc) - when) / 60;
  char offset[16];
  // The sign is written apart from the digits, since -30 minutes has 0 whole hours and would lose
  // it.
  std::snprintf(offset, sizeof offset, "%c%02lld:%02lld", minutes < 0 ? '-' : '+',
                (minutes < 0 ? -minutes : minutes) / 60, (minutes < 0 ? -minutes : minutes) % 60);
  return std::string(time, length) + offset;
}

void write_bytes_as_they_are(std::FILE *stream) { _setmode(_fileno(stream), _O_BINARY); }

}  // namespace door
