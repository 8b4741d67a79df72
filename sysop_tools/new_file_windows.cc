// SPDX-License-Identifier: MIT
// The new file on Windows: made with CREATE_NEW beside the target and shared
// with no one who would delete it, so that an import can tell a leftover of a
// killed one (which it can delete) from the file of one still running; put in
// place with ReplaceFileW, which keeps the old file's access list and owner,
// or MoveFileExW for a new target. Windows has no signals to catch: a stopped
// import leaves its temporary file for the next one to remove.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "common/file_access.h"
#include "common/windows_errors.h"
#include "runtime/wide_path.h"
#include "sysop_tools/new_file.h"

namespace door {

namespace {

constexpr int CreateTries = 100;

size_t name_start(const std::string &path) {
  size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? 0 : separator + 1;
}

// The temporary files in the folder that no import holds open.
void remove_leftovers(const std::string &folder) {
  WIN32_FIND_DATAW found;
  HANDLE search =
      FindFirstFileW(runtime::wide_path(folder + "." + "*" + TemporaryMark + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = runtime::utf8_of(found.cFileName);
    if (is_temporary_name(name) &&
        !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
      DeleteFileW(runtime::wide_path(folder + name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace

bool NewFile::open(const std::string &target, const std::string &, std::string &error) {
  target_ = target;
  size_t start = name_start(target);
  std::string name = target.substr(start), folder = target.substr(0, start);
  if (name.empty() || name == "." || name == "..") {
    error = "names a folder, not a file";
    return false;
  }
  DWORD attributes = GetFileAttributesW(runtime::wide_path(target).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      error = "a symbolic link: name the file it leads to, which is renamed over, not the link";
      return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      error = "not a regular file";
      return false;
    }
    replaces_ = true;
  }
  std::string prefix = "." + name + TemporaryMark;
  remove_leftovers(folder);
  for (int tries = 0; tries < CreateTries; ++tries) {
    std::string candidate = prefix + random_suffix();
    HANDLE file =
        CreateFileW(runtime::wide_path(folder + candidate).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) continue;
    if (file == INVALID_HANDLE_VALUE) {
      error = "cannot make a file in " + (folder.empty() ? std::string(".") : folder) + ": " +
              reason_of(errno_of(GetLastError()));
      return false;
    }
    temporary_ = folder + candidate;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    stream_ = fd < 0 ? nullptr : _fdopen(fd, "w+b");
    if (!stream_) {
      error = "cannot write " + temporary_;
      if (fd < 0)
        CloseHandle(file);
      else
        _close(fd);
      discard();
      return false;
    }
    return true;
  }
  error = "cannot make a file of a name not taken in " + folder;
  return false;
}

bool NewFile::commit(std::string &, std::string &error) {
  if (_commit(fd()) != 0 || std::fclose(stream_) != 0) {
    stream_ = nullptr;
    error = "cannot write " + temporary_ + " to disk";
    return false;
  }
  stream_ = nullptr;
  std::wstring from = runtime::wide_path(temporary_), to = runtime::wide_path(target_);
  bool moved = replaces_ ? ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                        REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                         : MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
  if (!moved) {
    error = "cannot rename " + temporary_ + " over it: " + reason_of(errno_of(GetLastError()));
    return false;
  }
  temporary_.clear();
  return true;
}

void NewFile::discard() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) DeleteFileW(runtime::wide_path(temporary_).c_str());
  temporary_.clear();
}

}  // namespace door
