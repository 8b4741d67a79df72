// SPDX-License-Identifier: MIT
// The guard on POSIX systems: every signal blocked, and the mask put back.
#include "bbs_files/handler_guard.h"

#include <signal.h>

namespace door {

namespace {

// Only one guard at a time, so one mask to put back.
sigset_t Previous;

}  // namespace

HandlerGuard::HandlerGuard() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &Previous);
}

HandlerGuard::~HandlerGuard() { sigprocmask(SIG_SETMASK, &Previous, nullptr); }

}  // namespace door
