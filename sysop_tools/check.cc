// SPDX-License-Identifier: MIT
// The checks of --check, made on the shared reading of the quote file: what a
// piece, a line or a quote does that its writer may not expect.
#include "sysop_tools/check.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "common/control_names.h"
#include "common/file_access.h"
#include "runtime/runtime.h"
#include "sysop_tools/quote_reading.h"

namespace door {

namespace {

using quote_reading::LineKind;
using quote_reading::Piece;
using quote_reading::PieceLimit;
using quote_reading::Quote;
using quote_reading::QuoteLine;

constexpr size_t Width = 76;  // columns of quote text on a line of the caller's screen
constexpr size_t Room = quote_reading::QuoteRoom - 1;  // bytes of text a quote holds

std::string quoted(std::string_view text) { return "\"" + runtime::printable(text) + "\""; }

std::string plural(size_t count, const std::string &one, const std::string &many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool only_spaces(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// A text line that a reader takes for a separator: once spaces and tabs are
// gone, stars alone, or a star and one character more.
bool looks_like_separator(std::string_view text) {
  std::string bare;
  for (char c : text)
    if (c != ' ' && c != '\t') bare += c;
  if (bare.empty() || bare[0] != '*') return false;
  return bare.size() <= 2 || bare.find_first_not_of('*') == std::string::npos;
}

// What one piece left for the end of its line, when the line's length is known.
struct PieceNote {
  size_t offset;   // in the line
  size_t end;      // of its bytes in the line, its LF not counted
  size_t cut;      // where its text ends in the line
  bool cut_short;  // a byte ends its text before its end
  char cut_by;     // that byte
  LineKind kind;
  char first, last;  // of its bytes
};

class Checker {
 public:
  explicit Checker(std::string name) : name_(std::move(name)) {}

  void take(const Piece &piece) {
    if (piece.offset == 0) {
      line_.clear();
      last_byte_ = 0;
    }
    note_piece(piece);
    if (piece.ends_line) end_line(piece.line);
  }

  void take(const Quote &quote) {
    ++quotes_;
    size_t length = quote.text.size();
    Extreme seen{quote.number, quote.first_line, length};
    if (quotes_ == 1 || length > longest_.length) longest_ = seen;
    if (quotes_ == 1 || length < shortest_.length) shortest_ = seen;
    if (only_spaces(quote.text))
      warn(quote.first_line, "quote " + std::to_string(quote.number) +
                                 " holds only spaces: a caller sees an empty quote");
    warn_left_out(quote);
  }

  // Writes the warnings in line order and the summary; the number of warnings.
  size_t report(std::FILE *out) {
    if (quotes_ == 0)
      warnings_.push_back({0, name_ + ": warning: no quote in the file: a caller "
                                      "sees only the prompt"});
    std::stable_sort(warnings_.begin(), warnings_.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[line, text] : warnings_) std::fprintf(out, "%s\n", text.c_str());
    std::string summary = name_ + ": " + plural(quotes_, "quote", "quotes");
    if (quotes_ > 0)
      summary += "; longest " + describe(longest_) + "; shortest " + describe(shortest_);
    summary += "; " + plural(warnings_.size(), "warning", "warnings");
    std::fprintf(out, "%s\n", summary.c_str());
    return warnings_.size();
  }

 private:
  void warn(size_t line, const std::string &text) {
    warnings_.push_back({line, name_ + ":" + std::to_string(line) + ": warning: " + text});
  }

  struct Extreme {
    size_t number, line, length;
  };

  static std::string describe(const Extreme &quote) {
    return "quote " + std::to_string(quote.number) + " (line " + std::to_string(quote.line) + ", " +
           plural(quote.length, "byte", "bytes") + ")";
  }

  void note_piece(const Piece &piece) {
    size_t end = piece.offset + piece.bytes.size() - piece.bytes.ends_with('\n');
    size_t cut = piece.offset + piece.text.size();
    bool cut_short = cut < end;
    char cut_by = cut_short ? piece.bytes[piece.text.size()] : 0;
    char first = end > piece.offset ? piece.bytes.front() : 0;
    char last = end > piece.offset ? piece.bytes[end - piece.offset - 1] : 0;
    if (end > piece.offset) last_byte_ = last;
    line_.push_back({piece.offset, end, cut, cut_short, cut_by, piece.kind, first, last});
    if (piece.kind != LineKind::Text) return;
    if (looks_like_separator(piece.text))
      warn(piece.line, quoted(piece.text) +
                           " looks like a separator but is text: a separator is a lone \"*\" "
                           "with only spaces around it");
    note_long_word(piece);
    note_controls(piece);
  }

  void note_long_word(const Piece &piece) {
    std::string_view text = piece.text;
    size_t start = 0;
    while ((start = text.find_first_not_of(' ', start)) != std::string_view::npos) {
      size_t end = std::min(text.find(' ', start), text.size());
      if (end - start > Width) {
        warn(piece.line, "a word of " + std::to_string(end - start) + " bytes at byte " +
                             std::to_string(piece.offset + start + 1) + " is wider than the " +
                             std::to_string(Width) +
                             " columns of a line: it is shown whole, past the screen's edge");
        return;
      }
      start = end;
    }
  }

  // Control characters in the text reach the caller's terminal, where an
  // escape can clear the screen or set its title and BEL rings.
  void note_controls(const Piece &piece) {
    size_t count = 0;
    size_t first = 0;
    for (size_t i = 0; i < piece.text.size(); ++i) {
      auto c = static_cast<unsigned char>(piece.text[i]);
      if ((c < 32 && c != '\t') || c == 127) {
        if (count++ == 0) first = i;
      }
    }
    if (count == 0) return;
    auto c = static_cast<unsigned char>(piece.text[first]);
    warn(piece.line, "the control character " + std::string(control_name(c)) + " (" +
                         std::to_string(c) + ") at byte " +
                         std::to_string(piece.offset + first + 1) +
                         " goes to the caller's terminal as it is" +
                         (count > 1 ? " (" + std::to_string(count - 1) + " more after it)" : ""));
  }

  void end_line(size_t line) {
    // One CR before the LF, or before the end of the file, is the line's end.
    size_t length = line_.back().end - (last_byte_ == '\r');
    for (const PieceNote &piece : line_) note_cut_text(line, piece, length);
    if (length <= PieceLimit) return;
    note_long_line(line, length);
    for (const PieceNote &piece : line_) {
      if (piece.offset >= length) continue;
      std::string where = piece.offset == 0
                              ? "its first " + std::to_string(PieceLimit) + " bytes"
                              : "its piece from byte " + std::to_string(piece.offset + 1) + " on";
      if (piece.kind == LineKind::Separator)
        warn(line, "cut in pieces, " + where + " read as a separator line: the quote ends there");
      else if (piece.kind == LineKind::Empty)
        warn(line, "cut in pieces, " + where + " read as an empty line: skipped");
    }
  }

  void note_long_line(size_t line, size_t length) {
    size_t cuts = (length - 1) / PieceLimit;
    std::string where;
    if (cuts <= 3) {
      for (size_t i = 1; i <= cuts; ++i)
        where += (i == 1 ? "" : i == cuts ? " and " : ", ") + std::to_string(i * PieceLimit);
      where = "after byte" + std::string(cuts > 1 ? "s " : " ") + where;
    } else {
      where = std::to_string(cuts) + " times, every " + std::to_string(PieceLimit) + " bytes";
    }
    bool inside_word = false;
    for (size_t i = 1; i < line_.size(); ++i)
      inside_word |= line_[i].offset < length && line_[i].first != ' ' && line_[i - 1].last != ' ';
    warn(line, "a line of " + std::to_string(length) + " bytes is read " +
                   std::to_string(PieceLimit) + " bytes at a time: it is cut " + where +
                   ", and its pieces are joined with a space" +
                   (inside_word ? ", inside a word" : ""));
  }

  // A CR or NUL inside a line ends the text of its piece: what follows it in
  // the piece is not shown.
  void note_cut_text(size_t line, const PieceNote &piece, size_t length) {
    if (!piece.cut_short || (piece.cut_by == '\r' && piece.cut == length)) return;
    size_t shown_to = std::min(piece.end, length);
    size_t lost = shown_to > piece.cut + 1 ? shown_to - piece.cut - 1 : 0;
    warn(line,
         std::string(piece.cut_by == '\r' ? "a carriage return" : "a NUL byte") + " at byte " +
             std::to_string(piece.cut + 1) + " ends the line's text there: " +
             (lost == 0 ? "nothing after it is lost"
                        : "the " + plural(lost, "byte", "bytes") + " after it are not shown"));
  }

  // Each run of lines that the quote's room leaves out, with the room taken.
  void warn_left_out(const Quote &quote) {
    const std::vector<QuoteLine> &lines = quote.lines;
    for (size_t i = 0; i < lines.size();) {
      if (lines[i].kept) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < lines.size() && !lines[end].kept) ++end;
      bool later_kept = std::any_of(lines.begin() + end, lines.end(),
                                    [](const QuoteLine &line) { return line.kept; });
      std::string which = where(lines[i]);
      if (end - i > 1) which += " to " + where(lines[end - 1]);
      warn(lines[i].line,
           std::string(end - i > 1 ? "lines " : "line ") + which + (end - i > 1 ? " are" : " is") +
               " left out of quote " + std::to_string(quote.number) + " (from line " +
               std::to_string(quote.first_line) + "): its text holds " + std::to_string(Room) +
               " bytes, " + std::to_string(lines[i].held) + " of them taken before" +
               (later_kept ? "; later, shorter lines still fit" : ""));
      i = end;
    }
  }

  static std::string where(const QuoteLine &line) {
    std::string at = std::to_string(line.line);
    if (line.offset > 0) at += " (from byte " + std::to_string(line.offset + 1) + ")";
    return at;
  }

  std::string name_;
  std::vector<PieceNote> line_;
  std::vector<std::pair<size_t, std::string>> warnings_;
  char last_byte_ = 0;  // of the line so far, its LF not counted
  size_t quotes_ = 0;
  Extreme longest_{}, shortest_{};
};

}  // namespace

CheckStatus check_quote_file(int fd, const std::string &name, std::FILE *out, std::string &error) {
  quote_reading::PieceReader reader(fd);
  quote_reading::QuoteAssembler quotes;
  Checker checker(name);
  Piece piece;
  while (reader.next(piece)) {
    checker.take(piece);
    if (quotes.take(piece)) checker.take(quotes.quote());
  }
  if (reader.error() != 0) {
    error = reason_of(reader.error());
    return CheckFailed;
  }
  if (quotes.finish()) checker.take(quotes.quote());
  return checker.report(out) == 0 ? CheckClean : CheckWarned;
}

}  // namespace door
