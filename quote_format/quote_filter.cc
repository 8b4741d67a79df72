// SPDX-License-Identifier: MIT
// The filters of --match, --short and --long.
#include "quote_format/quote_filter.h"

#include <cstring>

#include "quote_format/quote_reading.h"
#include "runtime/unicode_cp437.h"

namespace door {

namespace {

// The pattern as the quote file's bytes spell it: UTF-8 turned into code
// page 437 by the import's table, each stand-in taken literally (the
// ellipsis' "..." matches three dots, not any three characters). A pattern
// that is not UTF-8 is taken as code page 437 bytes already.
std::string in_code_page_437(const std::string &pattern) {
  std::string whole;
  runtime::Cp437Counts counts;
  size_t bad_at = 0;
  if (!runtime::utf8_to_cp437(pattern, whole, counts, bad_at)) return pattern;
  if (counts.stood_in == 0) return whole;
  std::string converted;
  for (size_t at = 0; at < pattern.size();) {
    size_t length = 1;
    while (at + length < pattern.size() && (pattern[at + length] & 0xC0) == 0x80) ++length;
    std::string character;
    runtime::Cp437Counts one;
    runtime::utf8_to_cp437(std::string_view(pattern).substr(at, length), character, one, bad_at);
    for (char c : character) {
      if (one.stood_in > 0 && c != '\0' && std::strchr(".[]()*+?{}|^$\\", c)) converted += '\\';
      converted += c;
    }
    at += length;
  }
  return converted;
}

}  // namespace

bool QuoteFilter::set(const FilterSettings &settings, std::string &error) {
  match_ = !settings.match.empty();
  if (match_ && !pattern_.compile(in_code_page_437(settings.match), settings.ignore_case, error))
    return false;
  at_most_ = settings.at_most;
  more_than_ = settings.more_than;
  on_ = match_ || at_most_ || more_than_;
  described_.clear();
  auto add = [&](const std::string &option) {
    described_ += (described_.empty() ? "" : " ") + option;
  };
  if (match_) add("--match '" + settings.match + "'");
  if (match_ && settings.ignore_case) add("--ignore-case");
  if (at_most_) add("--short=" + std::to_string(*at_most_));
  if (more_than_) add("--long=" + std::to_string(*more_than_));
  return true;
}

bool QuoteFilter::passes(const std::string &text) const {
  if (at_most_ && text.size() > *at_most_) return false;
  if (more_than_ && text.size() <= *more_than_) return false;
  return !match_ || pattern_.found_in(text);
}

std::string QuoteFilter::none_passes(size_t quotes) const {
  if (quotes == 1) return "its one quote does not pass " + described_;
  return "none of its " + std::to_string(quotes) + " quotes passes " + described_;
}

size_t count_passing(int fd, runtime::FileCharset charset, const QuoteFilter &filter,
                     int &read_error) {
  quote_reading::PieceReader reader(fd, charset);
  quote_reading::QuoteJoiner quotes;
  quote_reading::Piece piece;
  size_t passing = 0;
  while (reader.next(piece))
    if (quotes.take(piece.kind, piece.text)) passing += filter.passes(quotes.text());
  if (quotes.finish()) passing += filter.passes(quotes.text());
  read_error = reader.error();
  return passing;
}

}  // namespace door
