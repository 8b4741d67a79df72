// SPDX-License-Identifier: MIT
// Reads the quote file twice: once to count its quotes, once to collect the
// chosen one. Quotes are runs of text lines between lines holding a single
// "*"; empty lines are ignored everywhere.
#include "quotes/random_quote.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "host/host_calls.h"

char QuoteBuffer[QuoteBufferSize];

namespace {

// Cuts the line at its first line feed, then at its first carriage return.
void strip_line_end(char *line) {
  if (const char *end = find_char(line, '\n')) line[end - line] = '\0';
  if (const char *end = find_char(line, '\r')) line[end - line] = '\0';
}

// What a line is once its line end is cut (see strip_line_end): a separator
// (is_separator_line), nothing, or text. Spaced is a line that its first two
// characters do not settle. Each is one bit, for QuoteTracker.
enum class LineKind : uint8_t { Separator = 1, Text = 2, Empty = 4, Spaced = 8 };

// Where strip_line_end would leave the line's end: its first NUL, LF or CR.
// Lines are told apart as read, so that only the chosen quote's are cut.
constexpr bool ends_cut_line(char c) { return c == '\0' || c == '\n' || c == '\r'; }

// 1 for spaces, one "*" and spaces, nothing else before the line end; only
// character 32 is a space. The line may still hold its line end.
int is_separator_line(const char *line) {
  while (*line == ' ') ++line;
  if (*line != '*') return 0;
  ++line;
  while (*line == ' ') ++line;
  return ends_cut_line(*line);
}

// The kind of a line that starts with a space, or with a star and a space.
// Kept for speed: the first character after the spaces, which for most such
// lines (attributions) says text, found in one word rather than by a loop.
[[gnu::noinline]] LineKind kind_of_spaced(const char *line) {
  uint64_t word;
  std::memcpy(&word, line, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  word ^= 0x2020202020202020;  // a space is now a zero byte
  // The first character that is no space, or the last of the word.
  size_t at = static_cast<size_t>(__builtin_ctzll(word | uint64_t{1} << 63)) / 8;
  if (at < 7 && line[at] != '*') return LineKind::Text;
  if (is_separator_line(line)) return LineKind::Separator;
  return ends_cut_line(line[0]) ? LineKind::Empty : LineKind::Text;
}

// What a character means to the kind of the line that it starts.
enum ByteClass : uint8_t { Other, End, Star, Space };

constexpr ByteClass class_of(char c) {
  return c == '*' ? Star : c == ' ' ? Space : ends_cut_line(c) ? End : Other;
}

struct ByteClasses {
  uint8_t of[256] = {};
  constexpr ByteClasses() {
    for (int c = 0; c < 256; ++c) of[c] = class_of(static_cast<char>(c));
  }
};
constexpr ByteClasses Classes;

// The kind of a line by the classes of its first two characters.
constexpr LineKind KindByClasses[4][4] = {
    // second: Other, End, Star, Space
    {LineKind::Text, LineKind::Text, LineKind::Text, LineKind::Text},
    {LineKind::Empty, LineKind::Empty, LineKind::Empty, LineKind::Empty},
    {LineKind::Text, LineKind::Separator, LineKind::Text, LineKind::Spaced},
    {LineKind::Spaced, LineKind::Spaced, LineKind::Spaced, LineKind::Spaced},
};

// The kind of a line. Kept for speed: a look-up on its first two characters
// settles nearly every line with no branch on what it is, which the processor
// could not guess; only the lines that start with a space branch, on that
// character itself. A line as read holds at least one character, so line[1]
// is there.
[[gnu::always_inline]] inline LineKind kind_of(const char *line) {
  if (line[0] == ' ') return kind_of_spaced(line);
  LineKind kind = KindByClasses[Classes.of[static_cast<unsigned char>(line[0])]]
                               [Classes.of[static_cast<unsigned char>(line[1])]];
  return kind == LineKind::Spaced ? kind_of_spaced(line) : kind;
}

// Follows the quotes line by line: a separator ends a quote, text is in one,
// an empty line leaves things as they stand. Kept for speed: by arithmetic on
// the kind's bit rather than a branch on it.
struct QuoteTracker {
  long long ended = 0;  // quotes closed by a separator so far
  unsigned in_quote = 0;

  void take(LineKind kind) {
    auto bits = static_cast<unsigned>(kind);
    ended += bits & in_quote;                                 // a separator
    in_quote = ((bits >> 1) | (in_quote & (bits >> 2))) & 1;  // text, or an empty line in a quote
  }
};

// Appends a text line after a single space while the quote file's rule holds:
// the length held, plus the line's, plus 2, is less than the buffer's 1200
// bytes. So the buffer's last byte is never used, and a line that fails the
// rule is left out whole. Held is the length of
// QuoteBuffer, kept here so that the buffer is not measured again per line.
void append_line(const char *line, size_t &held) {
  size_t length = string_length(line);
  if (held + length + 2 >= QuoteBufferSize) return;
  if (held != 0) {
    copy_string(QuoteBuffer + held, " ");
    ++held;
  }
  copy_string(QuoteBuffer + held, line);
  held += length;
}

// Counts the quotes from the current position to the end of the file. The
// count is as wide as any file can need.
long long count_quotes(char *line, host_file *file) {
  QuoteTracker quotes;
  LineSource lines(file);
  while (lines.read_line(line, LineBufferSize)) quotes.take(kind_of(line));
  return quotes.ended + quotes.in_quote;
}

// Collects quote number chosen (from 0) into QuoteBuffer. Stops early only on
// the separator after it; the last quote ends at the end of the file. Only the
// chosen quote's lines are cut and joined: the quotes before it are only
// counted, which spares copying every line of the file.
void collect_quote(char *line, host_file *file, long long chosen) {
  QuoteTracker quotes;
  size_t held = 0;
  QuoteBuffer[0] = '\0';
  LineSource lines(file);
  while (lines.read_line(line, LineBufferSize)) {
    LineKind kind = kind_of(line);
    if (quotes.ended == chosen) {
      if (kind == LineKind::Separator && quotes.in_quote) return;
      if (kind == LineKind::Text) {
        strip_line_end(line);
        append_line(line, held);
      }
    }
    quotes.take(kind);
  }
}

}  // namespace

int load_random_quote(const char *path) {
  char LineBuffer[LineBufferSize];
  host_file *file = open_file(path, "rt");
  if (!file) return 0;

  long long count = count_quotes(LineBuffer, file);
  if (count == 0) {
    close_file(file);
    return 0;
  }

  seed_random(static_cast<uint16_t>(current_time(nullptr)));
  long long chosen = next_random() % count;
  if (chosen < 0) chosen += count;  // a faulty host must still not pick outside the file

  rewind_file(file);
  collect_quote(LineBuffer, file, chosen);
  close_file(file);
  return QuoteBuffer[0] != '\0';
}
