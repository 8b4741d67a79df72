// SPDX-License-Identifier: MIT
// Where quote-door finds its module and its bundled quotes: beside the
// program in the build tree, or where an installed copy puts them.
#ifndef DOOR_LOCATE_H
#define DOOR_LOCATE_H

#include <string>

namespace door {

// The folder of the running program, from /proc/self/exe, else from argv0:
// made absolute when it holds a slash, else its first match in the absolute
// folders of PATH. Never the working directory: empty when it is not found.
std::string program_folder(const char *argv0);

// The bundled module, or the name of the first place looked at when it is
// in none, so that the error names a real place.
std::string bundled_plugin(const std::string &program_folder);

// The folder of the bundled QUOTES.DAT; the program's own folder when there
// is none.
std::string bundled_home(const std::string &program_folder);

// The configuration file read by default: quote-door.conf in the system
// configuration folder of the installed program's prefix, its path without
// "..". Empty in a build tree, whose runs read none unless told to, and
// when the program's folder is not known.
std::string default_config(const std::string &program_folder);

}  // namespace door

#endif
