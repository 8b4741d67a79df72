// SPDX-License-Identifier: MIT
// The call log's line, and what a run says when it cannot be written; the
// log's file is the system's, in call_log_posix.cc or call_log_windows.cc.
#include "bbs_files/call_log.h"

#include <cerrno>

#include "common/file_access.h"
#include "common/platform.h"
#include "runtime/runtime.h"

namespace door {

namespace {

std::string field(const std::string &text) { return text.empty() ? "-" : runtime::printable(text); }

}  // namespace

std::string log_line(std::time_t when, const LogFields &fields) {
  std::string stamp = local_time_stamp(when);
  std::string quote = fields.quote ? std::to_string(*fields.quote) : "-";
  return stamp + "\t" + field(fields.node) + "\t" + field(fields.user) + "\t" +
         field(fields.label) + "\t" + quote + "\t" + field(fields.file) + "\n";
}

std::string log_failure(const std::string &path, int failure) {
  std::string reason = failure == LogNotRegular ? "refused as not a regular file"
                       : failure == LogLocked   ? "another process holds its lock"
                       : failure == EFBIG       ? "over the file-size limit"
                                                : reason_of(failure);
  return log_failure_saying(path, reason);
}

std::string log_failure_saying(const std::string &path, const std::string &reason) {
  return "cannot append to the log " + path + ": " + reason + "; the line is not written";
}

}  // namespace door
