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
#include "quote_format/quote_filter.h"
#include "quote_format/quote_reading.h"
#include "runtime/runtime.h"
#include "sysop_tools/utf8_scan.h"

namespace door {

namespace {

using quote_reading::LineKind;
using quote_reading::Piece;
using quote_reading::PieceLimit;
using quote_reading::Quote;
using quote_reading::QuoteLine;

constexpr size_t Width = 76;  // columns of quote text on a line of the caller's screen
constexpr size_t Room = quote_reading::QuoteRoom - 1;  // bytes of text a quote holds
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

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

// The warnings that each piece of a line can give. A run of one of them on
// consecutive pieces is written once, so that a long line gives a handful of
// warnings rather than one per piece.
enum PieceWarning {
  LooksLikeSeparator,
  WideWord,
  ControlCharacter,
  CutText,
  PieceReadAsSeparator,
  PieceReadAsEmpty,
  PieceWarningKinds
};

// When a warning is made, which orders those of one line as the file is read:
// as each piece comes, then those of the line's end, kind by kind, then those
// of a quote or of the file that end after it.
enum class Phase { AsRead, LineEndCut, LineEndLong, LineEndKind, AfterLine, OfTheFile };

struct Warning {
  size_t line;
  std::string text;
  Phase phase = Phase::AsRead;
  size_t count = 1;       // warnings that it stands for
  size_t last_piece = 0;  // of its run of pieces in the line
  size_t end = 0;         // the run's last byte in the line
};

class Checker {
 public:
  Checker(std::string name, const runtime::CharsetVerdict &charset, const QuoteFilter *filter)
      : name_(std::move(name)), charset_(charset), filter_(filter) {}

  void take(const Piece &piece) {
    if (piece.offset == 0) {
      line_.clear();
      settled_ = 0;
      inside_word_ = false;
      last_byte_ = 0;
    }
    open_line_ = piece.ends_line ? 0 : piece.line;
    std::string_view bytes = piece.bytes;
    if (piece.line == 1 && piece.offset == 0 && bytes.starts_with(ByteOrderMark)) {
      warn(1,
           "the file starts with a UTF-8 byte-order mark: its 3 bytes are text of line 1, "
           "shown to a caller on code page 437 as \"\u2229\u2557\u2510\"");
      bytes.remove_prefix(ByteOrderMark.size());
    }
    // Read as UTF-8, the pieces are code page 437 already.
    if (charset_.charset == runtime::FileCharset::Cp437)
      utf8_.take(bytes, piece.line, piece.offset + piece.bytes.size() - bytes.size());
    note_piece(piece);
    if (piece.ends_line)
      end_line(piece.line);
    else if (line_.size() > 2)
      settle_pieces(piece.line);
  }

  void take(const Quote &quote) {
    ++quotes_;
    passing_ += filter_ && filter_->passes(quote.text);
    size_t length = quote.text.size();
    Extreme seen{quote.number, quote.first_line, length};
    if (quotes_ == 1 || length > longest_.length) longest_ = seen;
    if (quotes_ == 1 || length < shortest_.length) shortest_ = seen;
    if (only_spaces(quote.text))
      warn(quote.first_line,
           "quote " + std::to_string(quote.number) +
               " holds only spaces: a caller sees an empty quote",
           after_line(quote.first_line));
    warn_left_out(quote);
    warn_second_marker(quote);
  }

  // Writes the warnings in line order and, unless counts are asked for, the
  // summary; the number of warnings.
  size_t report(std::FILE *out, CheckCounts *counts, const runtime::Cp437Counts &stood_in) {
    // A tool that sums up for itself says what no quote means to it.
    if (quotes_ == 0 && !counts)
      warnings_.push_back({0,
                           name_ + ": warning: no quote in the file: a caller sees only the prompt",
                           Phase::OfTheFile});
    warn_utf8();
    std::stable_sort(warnings_.begin(), warnings_.end(), [](const Warning &a, const Warning &b) {
      return a.line != b.line ? a.line < b.line : a.phase < b.phase;
    });
    size_t count = 0;
    for (const Warning &warning : warnings_) {
      std::fprintf(out, "%s\n", warning.text.c_str());
      count += warning.count;
    }
    if (counts) {
      *counts = {quotes_, count};
      return count;
    }
    std::string summary = name_ + ": " + plural(quotes_, "quote", "quotes");
    if (filter_) summary += ", " + std::to_string(passing_) + " passing " + filter_->described();
    if (quotes_ > 0)
      summary += "; longest " + describe(longest_) + "; shortest " + describe(shortest_);
    summary += "; " + plural(count, "warning", "warnings");
    if (charset_.reason != runtime::CharsetReason::Ascii)
      summary += "; " + runtime::describe(charset_);
    if (charset_.charset == runtime::FileCharset::Utf8) {
      summary += "; " + plural(stood_in.stood_in, "character", "characters") + " stood in for";
      if (stood_in.unknown > 0) summary += ", " + std::to_string(stood_in.unknown) + " by \"?\"";
    }
    std::fprintf(out, "%s\n", summary.c_str());
    return count;
  }

 private:
  void warn(size_t line, const std::string &text, Phase phase = Phase::AsRead) {
    warnings_.push_back({line, name_ + ":" + std::to_string(line) + ": warning: " + text, phase});
  }

  // A quote's warning of a line still being read comes among its pieces' own.
  Phase after_line(size_t line) const {
    return line == open_line_ ? Phase::AsRead : Phase::AfterLine;
  }

  // A warning of the line's piece number piece, whose bytes end at end: the
  // run of its kind goes on when the piece before gave it too. Text is asked
  // for only when a run starts.
  template <typename Text>
  void warn_piece(PieceWarning kind, size_t line, size_t piece, size_t end, Text text,
                  Phase phase = Phase::AsRead) {
    size_t &open = open_runs_[kind];
    if (open != NoRun && warnings_[open].last_piece + 1 == piece) {
      Warning &run = warnings_[open];
      ++run.count;
      run.last_piece = piece;
      run.end = end;
      return;
    }
    warn(line, text(), phase);
    open = warnings_.size() - 1;
    warnings_[open].last_piece = piece;
    warnings_[open].end = end;
  }

  // At the end of a line: each run of more than one piece names its range.
  void close_runs() {
    for (size_t &open : open_runs_) {
      if (open == NoRun) continue;
      Warning &run = warnings_[open];
      if (run.count == 2)
        run.text += " (the same in the piece after it, to byte " + std::to_string(run.end) + ")";
      else if (run.count > 2)
        run.text += " (the same in each of the " + std::to_string(run.count - 1) +
                    " pieces after it, to byte " + std::to_string(run.end) + ")";
      open = NoRun;
    }
  }

  // Once for the file, at the first sequence: a file read as code page 437
  // shows each UTF-8 character as two to four others.
  void warn_utf8() {
    if (utf8_.count() == 0) return;
    warn(utf8_.first_line(),
         plural(utf8_.count(), "UTF-8 sequence", "UTF-8 sequences") +
             " in the file, the first at byte " + std::to_string(utf8_.first_offset() + 1) +
             ": the file is read as code page 437 (the summary says why), where each is 2 to 4 "
             "other characters; if the file is UTF-8, give --file-charset=utf8",
         Phase::OfTheFile);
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
    // The pair of pieces before this one does not end the line.
    if (line_.size() > 1) inside_word_ |= joins_a_word(line_.size() - 1);
    line_.push_back({piece.offset, end, cut, cut_short, cut_by, piece.kind, first, last});
    if (piece.kind != LineKind::Text) return;
    if (looks_like_separator(piece.text))
      warn_piece(LooksLikeSeparator, piece.line, settled_ + line_.size() - 1, end, [&] {
        return quoted(piece.text) +
               " looks like a separator but is text: a separator is a lone \"*\" with only "
               "spaces around it";
      });
    note_long_word(piece, end);
    note_controls(piece, end);
  }

  void note_long_word(const Piece &piece, size_t piece_end) {
    std::string_view text = piece.text;
    size_t start = 0;
    while ((start = text.find_first_not_of(' ', start)) != std::string_view::npos) {
      size_t end = std::min(text.find(' ', start), text.size());
      if (end - start > Width) {
        warn_piece(WideWord, piece.line, settled_ + line_.size() - 1, piece_end, [&] {
          return "a word of " + std::to_string(end - start) + " bytes at byte " +
                 std::to_string(piece.offset + start + 1) + " is wider than the " +
                 std::to_string(Width) +
                 " columns of a line: it is shown whole, past the screen's edge";
        });
        return;
      }
      start = end;
    }
  }

  // Control characters in the text reach the caller's terminal, where an
  // escape can clear the screen or set its title and BEL rings.
  void note_controls(const Piece &piece, size_t piece_end) {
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
    warn_piece(ControlCharacter, piece.line, settled_ + line_.size() - 1, piece_end, [&] {
      return "the control character " + std::string(control_name(c)) + " (" + std::to_string(c) +
             ") at byte " + std::to_string(piece.offset + first + 1) +
             " goes to the caller's terminal as it is" +
             (count > 1 ? " (" + std::to_string(count - 1) + " more after it)" : "");
    });
  }

  // Of a line of three pieces or more, all but the last two are noted at
  // once, so that a line of any length costs the same memory: each lies
  // within the line's text, which is longer than a piece. The last piece may
  // be a CR alone, so the one before it waits for the line's end too.
  void settle_pieces(size_t line) {
    size_t settled = line_.size() - 2;
    for (size_t i = 0; i < settled; ++i) {
      note_cut_text(line, i, SIZE_MAX);
      note_cut_kind(line, i, SIZE_MAX);
    }
    line_.erase(line_.begin(), line_.begin() + static_cast<ptrdiff_t>(settled));
    settled_ += settled;
  }

  // Whether the join of piece i with the one before it falls inside a word.
  bool joins_a_word(size_t i) const { return line_[i].first != ' ' && line_[i - 1].last != ' '; }

  void end_line(size_t line) {
    // One CR before the LF, or before the end of the file, is the line's end.
    size_t length = line_.back().end - (last_byte_ == '\r');
    for (size_t i = 0; i < line_.size(); ++i) note_cut_text(line, i, length);
    if (length > PieceLimit) {
      note_long_line(line, length);
      for (size_t i = 0; i < line_.size(); ++i) note_cut_kind(line, i, length);
    }
    close_runs();
  }

  // A piece of a long line that is a separator or empty on its own: i is its
  // place among the pieces not yet settled.
  void note_cut_kind(size_t line, size_t i, size_t length) {
    const PieceNote &piece = line_[i];
    if (piece.offset >= length || piece.kind == LineKind::Text) return;
    auto where = [&] {
      return piece.offset == 0 ? "its first " + std::to_string(PieceLimit) + " bytes"
                               : "its piece from byte " + std::to_string(piece.offset + 1) + " on";
    };
    if (piece.kind == LineKind::Separator)
      warn_piece(
          PieceReadAsSeparator, line, settled_ + i, piece.end,
          [&] {
            return "cut in pieces, " + where() + " read as a separator line: the quote ends there";
          },
          Phase::LineEndKind);
    else
      warn_piece(
          PieceReadAsEmpty, line, settled_ + i, piece.end,
          [&] { return "cut in pieces, " + where() + " read as an empty line: skipped"; },
          Phase::LineEndKind);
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
    // A last piece of a CR alone joins no word.
    bool inside_word =
        inside_word_ || (line_.back().offset < length && joins_a_word(line_.size() - 1));
    warn(line,
         "a line of " + std::to_string(length) + " bytes is read " + std::to_string(PieceLimit) +
             " bytes at a time: it is cut " + where + ", and its pieces are joined with a space" +
             (inside_word ? ", inside a word" : ""),
         Phase::LineEndLong);
  }

  // A CR or NUL inside a line ends the text of its piece: what follows it in
  // the piece is not shown.
  void note_cut_text(size_t line, size_t i, size_t length) {
    const PieceNote &piece = line_[i];
    if (!piece.cut_short || (piece.cut_by == '\r' && piece.cut == length)) return;
    size_t shown_to = std::min(piece.end, length);
    size_t lost = shown_to > piece.cut + 1 ? shown_to - piece.cut - 1 : 0;
    warn_piece(
        CutText, line, settled_ + i, shown_to,
        [&] {
          return std::string(piece.cut_by == '\r' ? "a carriage return" : "a NUL byte") +
                 " at byte " + std::to_string(piece.cut + 1) + " ends the line's text there: " +
                 (lost == 0 ? "nothing after it is lost"
                            : "the " + plural(lost, "byte", "bytes") + " after it are not shown");
        },
        Phase::LineEndCut);
  }

  // Each run of lines that the quote's room leaves out, with the room taken.
  void warn_left_out(const Quote &quote) {
    const std::vector<QuoteLine> &lines = quote.lines;
    for (size_t i = 0; i < lines.size(); ++i) {
      const QuoteLine &left_out = lines[i];
      if (left_out.kept) continue;
      bool later_kept = std::any_of(lines.begin() + static_cast<ptrdiff_t>(i), lines.end(),
                                    [](const QuoteLine &line) { return line.kept; });
      bool many = left_out.lines > 1;
      std::string which = where(left_out.line, left_out.offset);
      if (many) which += " to " + where(left_out.to_line, left_out.to_offset);
      warn(left_out.line,
           std::string(many ? "lines " : "line ") + which + (many ? " are" : " is") +
               " left out of quote " + std::to_string(quote.number) + " (from line " +
               std::to_string(quote.first_line) + "): its text holds " + std::to_string(Room) +
               " bytes, " + std::to_string(left_out.held) + " of them taken before" +
               (later_kept ? "; later, shorter lines still fit" : ""),
           after_line(left_out.line));
    }
  }

  // The first " -- " starts the attribution: a second one is shown inside it.
  void warn_second_marker(const Quote &quote) {
    size_t first = quote_reading::attribution_start(quote.text);
    if (first == std::string::npos) return;
    size_t second = quote.text.find(quote_reading::AttributionMarker, first);
    if (second == std::string::npos) return;
    ++second;  // its hyphens
    auto line_of = [&](size_t at) {
      size_t start = 0;
      for (const QuoteLine &line : quote.lines) {
        if (!line.kept) continue;
        if (at < start + line.length + 1) return std::pair(line.line, line.offset + at - start);
        start += line.length + 1;
      }
      return std::pair(quote.last_line, size_t{0});
    };
    auto [line, byte] = line_of(second);
    warn(line,
         "a second \" -- \" at byte " + std::to_string(byte + 1) + " in quote " +
             std::to_string(quote.number) + ": the attribution starts at the first, on line " +
             std::to_string(line_of(first).first) +
             ", and the text between them is shown as part of it",
         after_line(line));
  }

  static std::string where(size_t line, size_t offset) {
    std::string at = std::to_string(line);
    if (offset > 0) at += " (from byte " + std::to_string(offset + 1) + ")";
    return at;
  }

  std::string name_;
  runtime::CharsetVerdict charset_;
  std::vector<PieceNote> line_;  // the pieces of the line not yet settled
  size_t settled_ = 0;           // pieces of the line before them
  bool inside_word_ = false;     // a join before line_'s last piece falls inside a word
  size_t open_line_ = 0;         // the line being read, 0 between lines
  static constexpr size_t NoRun = ~size_t{0};
  std::vector<Warning> warnings_;
  size_t open_runs_[PieceWarningKinds] = {NoRun, NoRun, NoRun, NoRun, NoRun, NoRun};
  Utf8Scan utf8_;
  char last_byte_ = 0;  // of the line so far, its LF not counted
  size_t quotes_ = 0;
  Extreme longest_{}, shortest_{};
  const QuoteFilter *filter_;
  size_t passing_ = 0;  // quotes that pass the filter
};

}  // namespace

CheckStatus check_quote_file(int fd, const std::string &name,
                             const runtime::CharsetVerdict &charset, std::FILE *out,
                             std::string &error, const QuoteFilter *filter, CheckCounts *counts) {
  quote_reading::PieceReader reader(fd, charset.charset);
  quote_reading::QuoteAssembler quotes;
  Checker checker(name, charset, filter);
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
  return checker.report(out, counts, reader.counts()) == 0 ? CheckClean : CheckWarned;
}

}  // namespace door
