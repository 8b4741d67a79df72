// SPDX-License-Identifier: MIT
// The character set of a quote file, told from its bytes, and its reading as
// code page 437 whatever it is: the hosts hand the plug-in, the counts and
// the sysop's tools the same bytes, one per column.
#ifndef RUNTIME_FILE_CHARSET_H
#define RUNTIME_FILE_CHARSET_H

#include "runtime/host_side.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/unicode_cp437.h"

namespace runtime {

enum class FileCharset { Cp437, Utf8 };

// Why a file is read in its character set.
enum class CharsetReason {
  Ascii,          // no byte past 127: the same bytes in either
  ByteOrderMark,  // UTF-8 throughout, after a byte-order mark
  Characters,     // UTF-8 throughout, each character past ASCII of the scripts of the rule
  NotUtf8,        // a byte that starts or continues no well-formed UTF-8 sequence
  OtherScript,    // well-formed, but a character outside the rule's blocks
  MixedWord,      // well-formed, but a word of letters of two scripts
  Given,          // as the sysop said
};

struct CharsetVerdict {
  FileCharset charset = FileCharset::Cp437;
  CharsetReason reason = CharsetReason::Ascii;
  // For NotUtf8, OtherScript and MixedWord: the byte (from 0) where the file
  // stops being UTF-8 by the rule, and for the latter two the character.
  uint64_t at = 0;
  char32_t code = 0;
};

// The rule, fed the file's bytes in chunks of any size. The file is UTF-8
// when all of it is well-formed UTF-8 (RFC 3629) and either it starts with a
// byte-order mark, or it holds a character past ASCII and every such
// character is of Latin (U+00A0-U+024F, U+1E00-U+1EFF), Greek (U+0370-U+03FF),
// Cyrillic (U+0400-U+04FF), punctuation and symbols (U+2000-U+23FF,
// U+2500-U+27BF, U+1F300-U+1FAFF) or a byte-order mark (U+FEFF), and no word
// (a run of letters) mixes Latin, Greek and Cyrillic letters. Code page 437
// text seldom forms UTF-8 at all, and where its box drawing does, it is of
// another script (DA BF, "┌┐", is an Arabic letter) or of a word that mixes
// scripts, but for a few pairs such as C4 B0 ("─░", U+0130).
class CharsetScan {
 public:
  void take(std::string_view bytes);
  CharsetVerdict finish();
  // Whether the verdict is cp437 already, whatever follows.
  bool settled() const { return broken_ || (failed_ != CharsetReason::Ascii && !marked_); }

 private:
  enum class Script : uint8_t { None, Latin, Greek, Cyrillic };
  void take_ascii(unsigned char c, uint64_t at);
  void take_character(char32_t code, uint64_t at);
  void fail(CharsetReason reason, uint64_t at, char32_t code);

  uint64_t offset_ = 0;  // of the next byte
  bool marked_ = false;  // the file starts with a byte-order mark
  bool past_ascii_ = false;
  CharsetReason failed_ = CharsetReason::Ascii;  // Ascii while nothing failed
  uint64_t failed_at_ = 0;
  char32_t failed_code_ = 0;
  bool broken_ = false;  // not well-formed: cp437 even with a mark
  // The open sequence: continuation bytes still due, the second's bounds.
  size_t needed_ = 0;
  bool second_ = false;
  unsigned char low_ = 0x80, high_ = 0xBF;
  char32_t code_ = 0;
  uint64_t start_ = 0;
  Script word_ = Script::None;  // the script of the word at hand
};

CharsetVerdict charset_of(std::string_view bytes);
// Reads the regular file on fd from its first byte to its end, 64 KiB at a
// time, stopping where the verdict is settled, and leaves it at its first
// byte again. A read error gives cp437.
CharsetVerdict charset_of_file(int fd);

// "code page 437" or "UTF-8", and the reason in words for --check.
const char *charset_name(FileCharset charset);
std::string describe(const CharsetVerdict &verdict);

// Converts bytes[0, size), UTF-8, in place to code page 437 (cp437_form's
// bytes, never more than the character's UTF-8), and gives the size of the
// result. A byte that begins no well-formed sequence is kept, as the code page
// 437 character it is. When more is to come, a sequence cut short by the end
// is left as it is: its bytes, the last `unfinished` of the input, are to
// come first in the next call. Counts sums what stood in.
size_t utf8_to_cp437_in_place(char *bytes, size_t size, bool more_to_come, size_t &unfinished,
                              Cp437Counts &counts);

// A quote file's bytes as code page 437: read as they are, or converted from
// UTF-8 read by read, from a descriptor or from bytes in memory.
class Cp437Reader {
 public:
  Cp437Reader() = default;
  Cp437Reader(int fd, FileCharset charset) : fd_(fd), charset_(charset) {}
  // The bytes must outlive the reader.
  Cp437Reader(std::string_view bytes, FileCharset charset) : memory_(bytes), charset_(charset) {}

  // Up to size bytes (at least 4) of the text: their number, 0 at the end of
  // the file, or -1 on a read error with errno set.
  ptrdiff_t read(char *buffer, size_t size);
  // After the file is set at its first byte again: what was held back goes.
  void restart();
  const Cp437Counts &counts() const { return counts_; }

 private:
  ptrdiff_t read_raw(char *buffer, size_t size);

  int fd_ = -1;
  std::string_view memory_;
  size_t memory_at_ = 0;
  FileCharset charset_ = FileCharset::Cp437;
  char held_[3] = {};  // a sequence cut short by the last read
  size_t held_count_ = 0;
  Cp437Counts counts_;
};

// All of bytes as code page 437.
std::string read_as_cp437(std::string_view bytes, FileCharset charset);

}  // namespace runtime

#endif
