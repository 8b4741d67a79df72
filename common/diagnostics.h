// SPDX-License-Identifier: MIT
// quote-door's messages on standard error, one line each, under its name.
#ifndef COMMON_DIAGNOSTICS_H
#define COMMON_DIAGNOSTICS_H

#include <string>

#include "common/line_handle.h"

namespace door {

// The program's name in messages: the last part of argv[0].
void set_program_name(const char *argv0);
const std::string &program_name();
// The last part of a program's path, without the system's extension for
// programs if it has one.
std::string name_in_messages(const char *path);

// Writes "NAME: message" to standard error, control characters escaped.
void diagnose(const std::string &message);

// When standard error is the same file as the caller's line (a BBS that hands
// the door a pty, inetd, a unit whose standard error inherits the socket), a
// message there would land on the caller's screen: standard error then goes
// to /dev/null (NUL on Windows), for every part of the program alike. When
// standard error's descriptor or handle is the caller's line itself, or the
// null device cannot be opened, standard error is left as it is and diagnose
// writes nothing from then on.
void keep_diagnostics_off(LineHandle caller);
// Whether standard error is the same terminal, pipe, socket or file as this
// handle: the same device and inode on a POSIX system.
bool shares_standard_error(LineHandle handle);

}  // namespace door

#endif
