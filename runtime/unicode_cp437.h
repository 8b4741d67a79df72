// SPDX-License-Identifier: MIT
// Unicode text as the code page 437 of DOS callers: each character as its
// byte, or as a stand-in of no more bytes than its UTF-8 (curly quotes as
// straight ones, dashes as "-", the ellipsis as "..."), or as "?".
#ifndef RUNTIME_UNICODE_CP437_H
#define RUNTIME_UNICODE_CP437_H

#include <cstddef>
#include <string>
#include <string_view>

namespace runtime {

// A UTF-8 lead byte by RFC 3629: the continuation bytes it takes (0 for a
// byte that leads no sequence), and the bounds of the byte after it, which
// refuse overlong forms, surrogates and values past U+10FFFF.
struct Utf8Lead {
  size_t more;
  unsigned char low, high;
};

constexpr Utf8Lead utf8_lead(unsigned char byte) {
  size_t more = byte >= 0xC2 && byte <= 0xDF   ? 1
                : byte >= 0xE0 && byte <= 0xEF ? 2
                : byte >= 0xF0 && byte <= 0xF4 ? 3
                                               : 0;
  unsigned char low = byte == 0xE0 ? 0xA0 : byte == 0xF0 ? 0x90 : 0x80;
  unsigned char high = byte == 0xED ? 0x9F : byte == 0xF4 ? 0x8F : 0xBF;
  return {more, low, high};
}

// How one character is written in code page 437.
struct Cp437Form {
  enum Kind { Exact, StandIn, None };
  Kind kind;
  // The bytes: its own for Exact, the stand-in's (empty for a character that
  // shows nothing, such as a zero-width space), or "?" for None.
  std::string_view bytes;
};

Cp437Form cp437_form(char32_t code);

// The character that byte stands for in code page 437; bytes below 128 are
// ASCII's.
char32_t cp437_code_point(unsigned char byte);

// What utf8_to_cp437 has met so far.
struct Cp437Counts {
  size_t stood_in = 0;  // characters written as a stand-in, "?" included
  size_t unknown = 0;   // of them, characters with no stand-in, written as "?"
};

// Appends text, UTF-8, to out in code page 437. False at the first sequence
// that is not UTF-8 (RFC 3629: no overlong forms, surrogates or values past
// U+10FFFF, nor a sequence cut short), with its offset in bad_at; out then
// holds the text before it.
bool utf8_to_cp437(std::string_view text, std::string &out, Cp437Counts &counts, size_t &bad_at);

}  // namespace runtime

#endif
