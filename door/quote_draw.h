// SPDX-License-Identifier: MIT
// Several quote files in one run: each named as fortune names them, with an
// optional share of the draws, counted, and one of them chosen so that the
// plug-in draws its quote from that file alone.
#ifndef DOOR_QUOTE_DRAW_H
#define DOOR_QUOTE_DRAW_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quote_format/quote_filter.h"
#include "runtime/file_charset.h"

namespace door {

struct PlannedFile;

// A quote file of --file or "file =": "PATH", or "N%:PATH" for a file that
// takes N percent of the draws (a path that itself starts so is written
// "./N%:PATH").
struct QuoteSource {
  std::string path;
  std::optional<int> percent;  // 1 to 100

  bool operator==(const QuoteSource &) const = default;
};

// False for an empty path or a percentage that is not a whole number from 1
// to 100, with the reason in error. What stands before the first "%:" is a
// percentage when it starts with a digit, a sign, a dot or a blank and holds
// no "/" or "\\".
bool parse_quote_source(const std::string &given, QuoteSource &source, std::string &error);

// The percentages may add up to 100 or less; false, with the figures in
// error, when they add up to more.
bool percentages_fit(const std::vector<QuoteSource> &sources, std::string &error);

// The share of the draws of each file, in the sources' order, from the files'
// quote counts: a file with a percentage takes that part, the part left is
// shared by the files without one in proportion to their quotes, so that each
// of their quotes is as likely as any other. A file of no quotes takes none,
// and the others take its part in proportion. When only files without a
// percentage are left and no part is left for them, their quotes are equally
// likely.
std::vector<uint64_t> draw_weights(const std::vector<QuoteSource> &sources,
                                   const std::vector<uint64_t> &quotes);

// The file whose share of the draws a random value, uniform over 64 bits,
// falls in. The sum of the weights must not be 0.
size_t weighted_choice(const std::vector<uint64_t> &weights, uint64_t random);

// The quote files of a run, counted for the draw.
struct QuoteDraw {
  std::vector<uint64_t> weights;   // of each source; 0 for one left out
  std::vector<std::string> notes;  // why each file left out is, one line each
  bool any() const;                // whether any file is left in the draw
};

// Counts the quotes of every file, from the descriptor it was opened on, so
// that the file counted is the file the plug-in reads. A file that could not
// be opened or read, holds no quote, or is the same file as one named before
// is left out, with a note.
// Only the quotes that pass filter count, when one is given.
QuoteDraw count_for_draw(const std::vector<PlannedFile> &files,
                         const QuoteFilter *filter = nullptr);

// The index of the file a run hands the plug-in: of one, that one; of
// several, one drawn by its share after every file is counted, each file left
// out said on standard error. None, with the reason in none_left, when no
// file of several holds a quote. The draw is by value when given (--daily's
// key), else random.
std::optional<size_t> draw_quote_file(const std::vector<PlannedFile> &files,
                                      const QuoteFilter *filter, std::string &none_left,
                                      std::optional<uint64_t> value = std::nullopt);

}  // namespace door

#endif
