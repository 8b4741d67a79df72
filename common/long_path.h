// SPDX-License-Identifier: MIT
// Opening files and folders by paths longer than the system takes in one call.
#ifndef COMMON_LONG_PATH_H
#define COMMON_LONG_PATH_H

#include <string>

namespace door {

// Opens the folder at path, however long, and returns a name of this system
// for it: path itself when the system takes it in one call, as nearly every
// one, which needs no /proc, and as Windows takes any through its "\\?\"
// form. On a POSIX system a longer path is reached one name at a time and
// named "/proc/self/fd/N", which stays valid while the program runs. Empty,
// with errno's value in error, when it cannot be opened as a folder.
std::string open_folder(const std::string &path, int &error);

// On POSIX systems: opens path with these flags; a path longer than the
// system takes in one call is reached through its folder, opened one name at
// a time.
int open_long(const std::string &path, int flags);

}  // namespace door

#endif
