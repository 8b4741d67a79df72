// SPDX-License-Identifier: MIT
// The names of the character sets.
#include "caller_line/charset.h"

#include <iterator>

namespace door {

namespace {

constexpr const char *Names[] = {"auto", "cp437", "utf8", "ascii"};

}  // namespace

std::optional<Charset> charset_called(std::string_view word) {
  for (size_t i = 0; i < std::size(Names); ++i)
    if (word == Names[i]) return static_cast<Charset>(i);
  return std::nullopt;
}

const char *charset_name(Charset charset) { return Names[static_cast<int>(charset)]; }

}  // namespace door
