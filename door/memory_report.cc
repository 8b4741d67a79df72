// SPDX-License-Identifier: MIT
// The callers' memory as the sysop's tools show it.
#include "door/memory_report.h"

#include "common/file_access.h"
#include "common/platform.h"
#include "door/caller_memory.h"
#include "door/memory_file.h"
#include "quote_format/quote_reading.h"
#include "runtime/file_charset.h"
#include "runtime/system.h"

namespace door {

namespace {

// Which quotes of the file, read in charset, pass the filter, in file order;
// every quote without one.
std::vector<bool> passing(int fd, runtime::FileCharset charset, const QuoteFilter *filter,
                          int &read_error) {
  quote_reading::PieceReader reader(fd, charset);
  quote_reading::QuoteJoiner quotes;
  quote_reading::Piece piece;
  // One entry per quote, so an entry's index is the quote's zero-based number in the file.
  std::vector<bool> passes;
  while (reader.next(piece))
    if (quotes.take(piece.kind, piece.text))
      passes.push_back(!filter || filter->passes(quotes.text()));
  // The last quote has no later piece to complete it, so it is collected here; without this the
  // count would be one short.
  if (quotes.finish()) passes.push_back(!filter || filter->passes(quotes.text()));
  // When this is nonzero the vector may stop partway through the file, so plan_remembered_list
  // skips such a file.
  read_error = reader.error();
  return passes;
}

}  // namespace

std::string memory_line(const Options &options) {
  if (options.remember.empty()) return "remember: off";
  std::string why = why_not_a_memory_folder(options.remember);
  if (!why.empty())
    return "remember: on, in " + options.remember + ", which cannot hold them: " + why +
           " (callers get random quotes)";
  return "remember: on, in " + options.remember;
}

// False is returned only when no folder is set; trouble with a single file leaves its next list
// empty and the others are still planned.
bool plan_remembered_list(const Options &options, const QuoteFilter *filter,
                          std::vector<QuoteFile> &files, std::string &error) {
  if (options.remember.empty()) {
    error = "--remembered " + options.remembered + ": no --remember DIR to read it from";
    return false;
  }
  for (QuoteFile &file : files) {
    std::string reason;
    int fd = open_regular_file(file.path, reason);
    if (fd < 0) continue;  // --list says why
    int read_error = 0;
    // The file's character set as --list reads it, so that the quotes are counted as listed.
    runtime::FileCharset charset =
        options.file_charset ? *options.file_charset : runtime::charset_of_file(fd).charset;
    std::vector<bool> passes = passing(fd, charset, filter, read_error);
    runtime::system::close_file(fd);
    // Maps a position among the passing quotes to its number in the file: passes of {false, true,
    // true, false, true} give {1, 2, 4}.
    std::vector<size_t> numbers;
    for (size_t number = 0; number < passes.size(); ++number)
      if (passes[number]) numbers.push_back(number);
    if (read_error != 0 || numbers.empty()) continue;
    std::string record = options.remember + "/" + memory_file_name(options.remembered, file.shown);
    CallerMemory caller;
    std::string note;
    if (!is_regular_file(record) ||
        (caller.open(options.remember, options.remembered, file.shown, note, false) &&
         !caller.order())) {
      file.next_note = "no record of " + options.remembered + " for it yet";
      continue;
    }
    // A record that exists but could not be opened gets here, with the reason in note.
    if (!caller.on()) {
      file.next_note = note;
      continue;
    }
    // This local order advances with each pick, and nothing here stores it back, so listing does
    // not use up the caller's quotes.
    std::optional<CallerOrder> order = caller.order();
    // Clamped before the cast, since a size of 2^32 would otherwise wrap to 0.
    auto count = static_cast<uint32_t>(std::min<size_t>(numbers.size(), UINT32_MAX));
    for (int i = 0; i < RememberedShown && i < static_cast<int>(numbers.size()); ++i) {
      NextQuote next = next_quote(order, count, 0);
      // The pick counts passing quotes only: with numbers {1, 2, 4}, pick 2 lists quote 4.
      file.next.push_back(numbers[next.quote]);
      order = next.after;
    }
  }
  return true;
}

}  // namespace door
