// SPDX-License-Identifier: MIT
// A lock of a whole file held by a handle of the test's own, as another node
// holds the log's while it writes a line.
#ifndef TESTS_FILE_LOCK_WINDOWS_H
#define TESTS_FILE_LOCK_WINDOWS_H

#include <windows.h>

#include <string>

#include "runtime/wide_path.h"

namespace testing_support {

class HeldLock {
 public:
  explicit HeldLock(const std::string &path)
      : file_(CreateFileW(runtime::wide_path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)) {
    OVERLAPPED whole = {};
    held_ = file_ != INVALID_HANDLE_VALUE &&
            LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
  }
  ~HeldLock() { release(); }
  HeldLock(const HeldLock &) = delete;
  HeldLock &operator=(const HeldLock &) = delete;

  bool held() const { return held_; }
  void release() {
    if (held_) {
      OVERLAPPED whole = {};
      UnlockFileEx(file_, 0, MAXDWORD, MAXDWORD, &whole);
      held_ = false;
    }
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE file_;
  bool held_ = false;
};

}  // namespace testing_support

#endif
