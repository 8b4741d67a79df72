// SPDX-License-Identifier: MIT
// Paths on Windows: the program holds them in UTF-8, and hands Windows their
// wide-character form.
#ifndef RUNTIME_WIDE_PATH_H
#define RUNTIME_WIDE_PATH_H

#include "runtime/host_side.h"

#include <string>
#include <string_view>

namespace runtime {

// UTF-8 to UTF-16 and back; a byte that is not UTF-8 becomes U+FFFD.
std::wstring wide_of(std::string_view text);
std::string utf8_of(std::wstring_view text);

// The wide-character path that names this file: "/" made "\", and a path too
// long for the plain form made absolute and marked "\\?\" ("\\?\UNC\" for a
// share), which lifts the limit of MAX_PATH characters.
std::wstring wide_path(std::string_view path);
// The same made absolute, whatever its length.
std::wstring absolute_wide_path(std::string_view path);

}  // namespace runtime

#endif
