// SPDX-License-Identifier: MIT
// The sysop's log of runs: one line each, appended, so that many nodes can
// share one file.
#ifndef BBS_FILES_CALL_LOG_H
#define BBS_FILES_CALL_LOG_H

#include <ctime>
#include <string>

namespace door {

// "TIME<tab>NODE<tab>USER<tab>LABEL": the local time in ISO 8601 with its
// offset, then the fields as given ("-" for an empty one), each with control
// characters escaped so that no field can break the line.
std::string log_line(std::time_t when, const std::string &node, const std::string &user,
                     const std::string &label);

// Appends the line to the file at path, made when missing; false with the
// reason in error.
bool append_log_line(const std::string &path, const std::string &line, std::string &error);

}  // namespace door

#endif
