// SPDX-License-Identifier: MIT
// The line kept ready is handed to the handler through globals that change
// only under a HandlerGuard, so that the handler sees the line and its path
// whole, and never writes a line that was written already.
#include "bbs_files/run_log.h"

#include <csignal>

#include "bbs_files/handler_guard.h"
#include "runtime/system.h"

namespace door {

namespace {

int PendingFd = -1;
const char *PendingLine = nullptr;
size_t PendingLength = 0;
volatile sig_atomic_t Pending = 0;
// The handler has had its turn. On Windows the program's own thread runs on
// until the handler ends it, and must not write the line again.
volatile sig_atomic_t Ending = 0;

}  // namespace

RunLog::~RunLog() {
  {
    HandlerGuard held;
    Pending = 0;
  }
  if (fd_ >= 0) runtime::system::close_file(fd_);
}

void RunLog::start(std::string path, std::string node, std::string user) {
  {
    HandlerGuard held;
    Ending = 0;
  }
  path_ = std::move(path);
  if (!path_.empty()) {
    int failure = 0;
    fd_ = open_log(path_.c_str(), failure);
    // Told apart now: once confined, the run can ask the system no more.
    if (fd_ < 0) open_error_ = log_open_failure(path_, failure);
  }
  fields_.node = std::move(node);
  fields_.user = std::move(user);
}

void RunLog::labelled(const std::string &label) {
  if (path_.empty() || labelled_) return;
  labelled_ = true;
  when_ = std::time(nullptr);
  fields_.label = label;
  keep_ready();
}

void RunLog::opened(const std::string &file) {
  if (path_.empty() || written_) return;
  fields_.file = file;
  if (labelled_) keep_ready();
}

void RunLog::keep_ready() {
  fields_.quote.reset();
  std::string line = log_line(when_, fields_);
  HandlerGuard held;
  if (Ending) return;
  ready_ = std::move(line);
  PendingFd = fd_;
  PendingLine = ready_.data();
  PendingLength = ready_.size();
  Pending = 1;
}

bool RunLog::write(std::optional<long long> quote, std::string &error) {
  if (path_.empty() || !labelled_ || written_) return true;
  written_ = true;
  fields_.quote = quote;
  std::string line = log_line(when_, fields_);
  HandlerGuard held;  // the handler writes nothing while this line goes out, and nothing after
  if (Ending) return true;
  Pending = 0;
  if (fd_ < 0) {
    error = open_error_;
    return false;
  }
  int failure = append_log_line(fd_, line.data(), line.size());
  if (failure == 0) return true;
  error = log_failure(path_, failure);
  return false;
}

void RunLog::write_pending() {
  HandlerGuard held;  // on Windows, till the line that the program writes has gone out
  Ending = 1;
  if (!Pending) return;
  Pending = 0;
  if (PendingFd >= 0) append_log_line(PendingFd, PendingLine, PendingLength);
}

}  // namespace door
