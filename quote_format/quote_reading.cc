// SPDX-License-Identifier: MIT
// The hosts' reading of the quote file: pieces, kinds and joined quotes.
#include "quote_format/quote_reading.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quote_reading {

namespace {

constexpr size_t ReadSize = 64 * 1024;

}  // namespace

std::string_view text_of(std::string_view piece) {
  // The set's length is given as 3 because a plain literal would stop at its NUL. With none of the
  // three present, find_first_of gives npos and substr keeps the whole piece.
  return piece.substr(0, piece.find_first_of(std::string_view("\n\r\0", 3)));
}

size_t attribution_start(std::string_view joined) {
  size_t marker = joined.find(AttributionMarker);
  // The marker begins with a space, so one is added to reach the hyphens: in "Wit -- Ann" it is
  // found at 3 and 4 is returned.
  return marker == std::string_view::npos ? marker : marker + 1;
}

// Call only with view_ empty: the read overwrites chunk_, which view_ points into. A reader over
// bytes in memory starts with reading_ false and so never reads source_.
bool PieceReader::fill() {
  if (!reading_) return false;
  chunk_.resize(ReadSize);
  ptrdiff_t got = source_.read(chunk_.data(), chunk_.size());
  if (got < 0) error_ = errno;
  if (got <= 0) {
    reading_ = false;  // nothing more is read after the end or an error
    return false;
  }
  view_ = std::string_view(chunk_.data(), static_cast<size_t>(got));
  return true;
}

bool PieceReader::next(Piece &piece) {
  piece_.clear();
  bool fed = false;
  while (piece_.size() < PieceLimit && !fed) {
    if (view_.empty() && !fill()) break;
    // Capping by the room left lets a piece that straddles two chunks be put together over several
    // rounds without passing PieceLimit.
    std::string_view part = view_.substr(0, PieceLimit - piece_.size());
    size_t feed = part.find('\n');
    if (feed != std::string_view::npos) {
      part = part.substr(0, feed + 1);
      fed = true;
    }
    piece_.append(part);
    view_.remove_prefix(part.size());
  }
  if (piece_.empty()) return false;
  // These views point into piece_, a copy, so the look-ahead fill below may replace chunk_ without
  // spoiling them.
  piece.bytes = piece_;
  piece.text = text_of(piece.bytes);
  piece.kind = kind_of(piece.text);
  piece.line = line_;
  piece.offset = offset_;
  // A line cut at the limit ends there when nothing follows in the file.
  piece.ends_line = fed || (view_.empty() && !fill());
  if (piece.ends_line) {
    ++line_;
    offset_ = 0;
  } else {
    offset_ += piece_.size();
  }
  return true;
}

// Between calls carried_ holds fewer than PieceLimit bytes and no line feed, so the piece it
// begins is always still open.
void ChunkCounter::take(const char *bytes, size_t size) {
  const char *end = bytes + size;
  if (carried_size_ > 0) {
    // The piece the last chunk cut ends at a line feed or at the limit.
    size_t left = std::min(size, PieceLimit - carried_size_);
    const void *feed = std::memchr(bytes, '\n', left);
    size_t taken = feed ? static_cast<size_t>(static_cast<const char *>(feed) - bytes) + 1 : left;
    std::memcpy(carried_ + carried_size_, bytes, taken);
    carried_size_ += taken;
    bytes += taken;
    // Neither a line feed nor the limit was reached, so the whole chunk went into carried_.
    if (!feed && carried_size_ < PieceLimit) return;
    counter_.take(kind_of(carried_, carried_ + carried_size_));
    carried_size_ = 0;
  }
  while (bytes < end) {
    size_t left = std::min(static_cast<size_t>(end - bytes), PieceLimit);
    const void *feed = std::memchr(bytes, '\n', left);
    // The chunk ends inside a piece, whose start is kept for the next call or for finish.
    if (!feed && left < PieceLimit) {
      std::memcpy(carried_, bytes, left);
      carried_size_ = left;
      return;
    }
    const char *piece_end = feed ? static_cast<const char *>(feed) + 1 : bytes + PieceLimit;
    counter_.take(kind_of(bytes, piece_end));
    bytes = piece_end;
  }
}

size_t ChunkCounter::finish() {
  // A last line without a line feed is still waiting in carried_ and may be text that opens a
  // quote.
  if (carried_size_ > 0) counter_.take(kind_of(carried_, carried_ + carried_size_));
  carried_size_ = 0;
  return counter_.count();
}

size_t count_quotes(int fd, runtime::FileCharset charset, int &read_error) {
  ChunkCounter counter;
  runtime::Cp437Reader reader(fd, charset);
  char buffer[ReadSize];
  ptrdiff_t got = 0;
  while ((got = reader.read(buffer, sizeof buffer)) > 0)
    counter.take(buffer, static_cast<size_t>(got));
  // The errno is saved before anything else can change it; the quotes read before a failure are
  // still counted.
  read_error = got < 0 ? errno : 0;
  return counter.finish();
}

bool QuoteJoiner::end_quote() {
  if (!in_quote_) return false;
  in_quote_ = false;
  // Swapping hands the finished text over and keeps both strings' storage for reuse.
  done_.swap(open_);
  open_.clear();
  ++count_;
  return true;
}

bool QuoteJoiner::take(LineKind kind, std::string_view text) {
  if (kind == LineKind::Separator) return end_quote();
  if (kind == LineKind::Empty) return false;
  // Set before the room is tested, so a quote counts even when none of its lines fits.
  in_quote_ = true;
  // The 2 stands for the joining space and the NUL, and is asked of the first line too, which gets
  // no space. A line left out does not end the joining: a shorter one after it may still fit.
  if (open_.size() + text.size() + 2 < QuoteRoom) {
    if (!open_.empty()) open_ += ' ';
    open_ += text;
  }
  return false;
}

bool QuoteJoiner::finish() { return end_quote(); }

bool QuoteAssembler::end_quote() {
  if (!in_quote_) return false;
  in_quote_ = false;
  done_ = std::move(open_);
  // A moved-from Quote has no dependable contents, so a fresh one takes its place.
  open_ = Quote{};
  ++count_;
  return true;
}

bool QuoteAssembler::take(const Piece &piece) {
  if (piece.kind == LineKind::Separator) return end_quote();
  if (piece.kind == LineKind::Empty) return false;
  if (!in_quote_) {
    // count_ rises only when a quote ends, so the first quote gets number 0.
    open_.number = count_;
    open_.first_line = piece.line;
    in_quote_ = true;
  }
  open_.last_line = piece.line;
  // The plug-in's joining: a line goes in after a single space only while the
  // text, the space and the line leave room for the NUL; else it is left out.
  QuoteLine line{piece.line, piece.offset, piece.text.size(), false, open_.text.size()};
  line.to_line = piece.line;
  line.to_offset = piece.offset;
  if (open_.text.size() + piece.text.size() + 2 < QuoteRoom) {
    if (!open_.text.empty()) open_.text += ' ';
    open_.text += piece.text;
    line.kept = true;
  } else if (!open_.lines.empty() && !open_.lines.back().kept) {
    // Extends the run of left-out lines instead of adding an entry: three in a row make one
    // QuoteLine with lines at 3. A kept line in between starts a new run.
    QuoteLine &left_out = open_.lines.back();
    ++left_out.lines;
    left_out.to_line = piece.line;
    left_out.to_offset = piece.offset;
    return false;
  }
  open_.lines.push_back(line);
  return false;
}

bool QuoteAssembler::finish() { return end_quote(); }

}  // namespace quote_reading
