// SPDX-License-Identifier: MIT
// The character set a caller's terminal shows: the quote file's code page 437
// as it is, as UTF-8, or as plain ASCII stand-ins.
#ifndef CALLER_LINE_CHARSET_H
#define CALLER_LINE_CHARSET_H

#include <optional>
#include <string_view>

namespace door {

// Auto: found for each run, by the locale, the drop file or the caller's terminal.
enum class Charset { Auto, Cp437, Utf8, Ascii };

// The set that --charset names: auto, cp437, utf8 or ascii.
std::optional<Charset> charset_called(std::string_view word);
const char *charset_name(Charset charset);

// What a telnet client's terminal type (TTYPE) says of its character set,
// by the table of terminal_types.cc: UTF-8 for the Unix terminals and their
// kin, code page 437 for the BBS world's terminals and for any other.
Charset charset_of_terminal(std::string_view type);

// What a terminal of this system shows: on POSIX UTF-8 when the locale's
// character set is (LC_CTYPE, read here and set back to "C"), else ASCII; on
// Windows the console's output code page (65001 UTF-8, 437 code page 437),
// else ASCII. Reads the locale's files, so it runs before the sandbox.
Charset local_terminal_charset();

}  // namespace door

#endif
