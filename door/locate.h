// SPDX-License-Identifier: MIT
// Where quote-door finds its module, its bundled quotes and its configuration
// file: beside the program in the build tree and on Windows, or where an
// installed copy on a POSIX system puts them.
#ifndef DOOR_LOCATE_H
#define DOOR_LOCATE_H

#include <string>

namespace door {

// The folder of the running program: on Windows the one the system names,
// else from /proc/self/exe, else from argv0: made absolute when it holds a
// slash, else its first match in the absolute folders of PATH. Never the
// working directory: empty when it is not found.
std::string program_folder(const char *argv0);

// The bundled module, or the name of the first place looked at when it is
// in none, so that the error names a real place.
std::string bundled_plugin(const std::string &program_folder);

// The module's path with its symbolic links, "." and ".." resolved, for the
// trust check and the loader to see one canonical path; worked out before the
// sandbox, which refuses the look at each folder that this takes. The path as
// given when it cannot be resolved, so that the load says why. On Windows,
// which has no sandbox, the path as given.
std::string canonical_module(const std::string &path);

// The folder of the bundled QUOTES.DAT; the program's own folder when there
// is none.
std::string bundled_home(const std::string &program_folder);

// The configuration file read by default. On a POSIX system: quote-door.conf
// in the system configuration folder of the installed program's prefix, its
// path without ".."; empty in a build tree, whose runs read none unless told
// to. On Windows: quote-door.conf beside the program. Empty when the
// program's folder is not known.
std::string default_config(const std::string &program_folder);

}  // namespace door

#endif
