// SPDX-License-Identifier: MIT
// The guard on Windows: a critical section, which the console control
// handler's thread waits on.
#include "bbs_files/handler_guard.h"

#include <windows.h>

namespace door {

namespace {

struct Section {
  Section() { InitializeCriticalSection(&lock); }
  CRITICAL_SECTION lock;
};

CRITICAL_SECTION &section() {
  static Section guarded;
  return guarded.lock;
}

}  // namespace

HandlerGuard::HandlerGuard() { EnterCriticalSection(&section()); }

HandlerGuard::~HandlerGuard() { LeaveCriticalSection(&section()); }

}  // namespace door
