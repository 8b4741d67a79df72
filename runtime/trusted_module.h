// SPDX-License-Identifier: MIT
// Whether a module file may be loaded: one that someone else could have
// written is refused before any of its code runs.
#ifndef RUNTIME_TRUSTED_MODULE_H
#define RUNTIME_TRUSTED_MODULE_H

#include <string>

namespace runtime {

// The module's path with its symbolic links resolved, when the file is a
// regular file and it and every folder from its own up to "/" are owned by
// root or by this user and writable by neither group nor others (a sticky
// folder, such as /tmp, may be). Else empty, with one line in error naming
// the file or folder and why.
std::string trusted_module(const std::string &path, std::string &error);

}  // namespace runtime

#endif
