// SPDX-License-Identifier: MIT
// Which quotes a run shows, --list lists and --check counts: those whose text
// matches --match, and that --short or --long lets through by their length.
// A filter reads a quote's text as the plug-in holds it: its lines joined,
// within the quote buffer's room, attribution included, in the quote file's
// own bytes (code page 437).
#ifndef QUOTE_FORMAT_QUOTE_FILTER_H
#define QUOTE_FORMAT_QUOTE_FILTER_H

#include <cstddef>
#include <optional>
#include <string>

#include "quote_format/pattern.h"
#include "runtime/file_charset.h"

namespace door {

// What fortune's -s and -l take as short: at most this many bytes.
inline constexpr size_t DefaultShortLength = 160;

struct FilterSettings {
  std::string match = {};                // a POSIX extended regular expression; empty for none
  bool ignore_case = false;              // for match: ASCII letters alone
  std::optional<size_t> at_most = {};    // --short: bytes of text at most
  std::optional<size_t> more_than = {};  // --long: more bytes of text than this
};

class QuoteFilter {
 public:
  // False, with the regex library's reason in error, when the pattern does
  // not compile.
  bool set(const FilterSettings &settings, std::string &error);
  // Whether any filter is set: when not, every quote passes.
  bool on() const { return on_; }
  // Whether a quote of this text passes.
  bool passes(const std::string &text) const;
  // The filter as the options set it, for the sysop: "--match 'x' --short=160".
  const std::string &described() const { return described_; }
  // Why a file of this many quotes, 1 or more, has none to show.
  std::string none_passes(size_t quotes) const;

 private:
  bool on_ = false;
  bool match_ = false;
  Pattern pattern_;
  std::optional<size_t> at_most_;
  std::optional<size_t> more_than_;
  std::string described_;
};

// The quotes of the quote file on fd, read in charset, that pass filter,
// counted by the plug-in's rules in bounded memory, with the errno of a read
// that failed, or 0, in read_error.
size_t count_passing(int fd, runtime::FileCharset charset, const QuoteFilter &filter,
                     int &read_error);

}  // namespace door

#endif
