// SPDX-License-Identifier: MIT
// quote-door's messages on standard error, one line each, under its name.
#ifndef COMMON_DIAGNOSTICS_H
#define COMMON_DIAGNOSTICS_H

#include <string>

namespace door {

// The program's name in messages: the last part of argv[0].
void set_program_name(const char *argv0);
const std::string &program_name();

// Writes "NAME: message" to standard error, control characters escaped.
void diagnose(const std::string &message);

// When standard error is the same file as the caller's line (a BBS that hands
// the door a pty, inetd, a unit whose standard error inherits the socket), a
// message there would land on the caller's screen: standard error then goes
// to /dev/null, for every part of the program alike. When descriptor 2 is the
// caller's line itself, or /dev/null cannot be opened, standard error is left
// as it is and diagnose writes nothing from then on.
void keep_diagnostics_off(int caller_fd);

}  // namespace door

#endif
