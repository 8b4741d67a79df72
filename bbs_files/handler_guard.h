// SPDX-License-Identifier: MIT
// Keeps the handler that ends the program from running while the run's log
// line changes or goes out: a signal's handler on POSIX systems, a console
// control handler, which runs on a thread of its own, on Windows.
#ifndef BBS_FILES_HANDLER_GUARD_H
#define BBS_FILES_HANDLER_GUARD_H

namespace door {

// While it lives, the handler waits (POSIX: every signal is blocked). Not
// nested within one thread. The handler holds one too while it writes.
class HandlerGuard {
 public:
  HandlerGuard();
  ~HandlerGuard();
  HandlerGuard(const HandlerGuard &) = delete;
  HandlerGuard &operator=(const HandlerGuard &) = delete;
};

}  // namespace door

#endif
