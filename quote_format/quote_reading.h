// SPDX-License-Identifier: MIT
// The hosts' reading of the quote file, line by line, by the same rules as the
// plug-in's: the pieces that read_line hands over, what each piece is, how
// the quotes are counted, and how a quote's lines are joined or left out. A
// run's count and watch, the checker, the lister, the converter and the fuzz
// targets' oracle read the format through this alone; the plug-in keeps its
// own reading, which the fuzz target compares with this.
#ifndef QUOTE_FORMAT_QUOTE_READING_H
#define QUOTE_FORMAT_QUOTE_READING_H

#include "runtime/host_side.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/contract_values.h"
#include "runtime/file_charset.h"

namespace quote_reading {

// One read_line of the plug-in gives at most this many bytes of a line.
constexpr size_t PieceLimit = LineBufferSize - 1;
// The quote buffer, its terminating NUL included.
constexpr size_t QuoteRoom = QuoteBufferSize;
// What the plug-in marks the attribution with.
constexpr std::string_view AttributionMarker = " -- ";

enum class LineKind { Separator, Empty, Text };

// The text of a piece as the plug-in reads it: up to its first LF, CR or NUL.
std::string_view text_of(std::string_view piece);

// The kind of the piece whose bytes start at at, its text ending at end or at
// its first LF, CR or NUL: spaces, one "*" and spaces, nothing else: a
// separator; nothing: empty; anything else, spaces alone included, is text.
// Only character 32 is a space. Told by the first bytes alone, for most
// pieces: every count of a run takes each piece through this.
inline LineKind kind_of(const char *at, const char *end) {
  auto text_ends = [end](const char *c) {
    return c == end || *c == '\n' || *c == '\r' || *c == '\0';
  };
  const char *start = at;
  while (at != end && *at == ' ') ++at;
  if (at != end && *at == '*') {
    do ++at;
    while (at != end && *at == ' ');
    return text_ends(at) ? LineKind::Separator : LineKind::Text;
  }
  return at == start && text_ends(at) ? LineKind::Empty : LineKind::Text;
}
inline LineKind kind_of(std::string_view text) {
  return kind_of(text.data(), text.data() + text.size());
}
// Where the attribution's two hyphens start in a quote's joined text, or npos.
size_t attribution_start(std::string_view joined);

struct Piece {
  std::string_view bytes;  // as read: at most PieceLimit bytes, with the LF that ends the line
  std::string_view text;   // text_of(bytes)
  LineKind kind = LineKind::Empty;
  size_t line = 0;         // the physical line, from 1
  size_t offset = 0;       // where the piece starts in its line, from 0
  bool ends_line = false;  // the line's last piece
};

// Splits a file into pieces as read_line does: up to and including a line
// feed, at most PieceLimit bytes, of the file read as code page 437.
class PieceReader {
 public:
  // Reads a descriptor, which stays the caller's, in its character set.
  PieceReader(int fd, runtime::FileCharset charset) : source_(fd, charset), reading_(true) {}
  // Reads bytes held in memory, which must outlive the reader, as they are.
  explicit PieceReader(std::string_view bytes) : view_(bytes) {}
  // Reads bytes held in memory in their character set.
  PieceReader(std::string_view bytes, runtime::FileCharset charset)
      : converted_(runtime::read_as_cp437(bytes, charset)), view_(converted_) {}

  // The next piece, valid until the next call; false at the end of the file
  // or on a read error.
  bool next(Piece &piece);
  // The errno of a read that failed, or 0.
  int error() const { return error_; }
  // What the conversion from UTF-8 stood in for so far.
  const runtime::Cp437Counts &counts() const { return source_.counts(); }

 private:
  bool fill();

  runtime::Cp437Reader source_;
  bool reading_ = false;  // the source has more to give
  int error_ = 0;
  std::string converted_;  // the bytes in memory, as code page 437
  std::string_view view_;  // the unread bytes in hand
  std::string chunk_;      // what the last read of the descriptor gave
  std::string piece_;
  size_t line_ = 1;
  size_t offset_ = 0;
};

// A text line of a quote, kept in its text or left out for want of room.
// Lines left out one after another are one QuoteLine, so that a quote of any
// length holds a few thousand at most.
struct QuoteLine {
  size_t line = 0;
  size_t offset = 0;  // of its piece in the line
  size_t length = 0;  // of its text
  bool kept = false;
  size_t held = 0;                    // bytes of the quote's text before it was tried
  size_t lines = 1;                   // the pieces left out, from this one on
  size_t to_line = 0, to_offset = 0;  // the last of them
};

struct Quote {
  size_t number = 0;  // from 0, in file order, as --pick counts
  size_t first_line = 0;
  size_t last_line = 0;
  std::string text;  // what the plug-in leaves in its quote buffer
  std::vector<QuoteLine> lines;
};

// Counts the quotes piece by piece as the plug-in does, keeping none: a run
// of text pieces between separators is one quote.
class QuoteCounter {
 public:
  void take(LineKind kind) {
    if (kind == LineKind::Separator) {
      ended_ += in_quote_;
      in_quote_ = false;
    } else if (kind == LineKind::Text) {
      in_quote_ = true;
    }
  }
  size_t count() const { return ended_ + in_quote_; }

 private:
  size_t ended_ = 0;
  bool in_quote_ = false;
};

// Counts the quotes of a file handed over in chunks of any size, cut into
// pieces as read_line cuts them, without keeping any text. The reading below
// keeps each quote's text, at some ten times the cost, which a run would pay
// for every file it draws from.
class ChunkCounter {
 public:
  // The file's next bytes.
  void take(const char *bytes, size_t size);
  // At the end of the file: the number of quotes.
  size_t finish();

 private:
  QuoteCounter counter_;
  // The start of a piece that the last chunk cut, kept for the next one.
  char carried_[PieceLimit];
  size_t carried_size_ = 0;
};

// The quotes in the quote file on fd, read in charset as code page 437,
// counted by the plug-in's rules, with the errno of a read that failed, or 0,
// in read_error.
size_t count_quotes(int fd, runtime::FileCharset charset, int &read_error);

// Joins each quote's text piece by piece as the plug-in does, keeping only
// the text of the quote at hand: memory bounded by the quote buffer, however
// many lines a quote has, for the filters of a run and of the draw.
class QuoteJoiner {
 public:
  // Takes the next piece's kind and text; true when it ended a quote, whose
  // text text() holds until the next call.
  bool take(LineKind kind, std::string_view text);
  // After the last piece: true when the file's last quote ended there.
  bool finish();
  const std::string &text() const { return done_; }
  // Quotes ended so far.
  size_t count() const { return count_; }

 private:
  bool end_quote();

  std::string open_;
  std::string done_;
  bool in_quote_ = false;
  size_t count_ = 0;
};

// Follows the quotes piece by piece, as the plug-in counts and joins them.
class QuoteAssembler {
 public:
  // Takes the next piece; true when it ended a quote, which quote() holds
  // until the next call.
  bool take(const Piece &piece);
  // After the last piece: true when the file's last quote ended there.
  bool finish();
  const Quote &quote() const { return done_; }
  // Quotes ended so far.
  size_t count() const { return count_; }

 private:
  bool end_quote();

  Quote open_;
  Quote done_;
  bool in_quote_ = false;
  size_t count_ = 0;
};

}  // namespace quote_reading

#endif
