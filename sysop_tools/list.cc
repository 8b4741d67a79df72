// SPDX-License-Identifier: MIT
// --list: each quote of the file, read by the tools' own rules, shown by the
// module under a heading.
#include "sysop_tools/list.h"

#include "common/file_access.h"
#include "quote_format/quote_filter.h"
#include "quote_format/quote_reading.h"

namespace door {

namespace {

// The kept lines of a quote, one a line: the module joins them again into the
// same text, since none of them is a separator or empty.
std::string one_quote_file(const quote_reading::Quote &quote) {
  std::string file;
  size_t at = 0;
  for (const quote_reading::QuoteLine &line : quote.lines) {
    if (!line.kept) continue;
    file.append(quote.text, at, line.length).append("\n");
    at += line.length + 1;
  }
  return file;
}

}  // namespace

QuoteLister::QuoteLister(runtime::Plugin &plugin, const ListLook &look, std::FILE *out)
    : plugin_(plugin), out_(out), host_(out, look.color, look.high_bytes) {
  plugin_.bind(host_.table, static_cast<runtime::Runtime *>(&host_), "");
}

QuoteLister::~QuoteLister() { plugin_.unload(); }

bool QuoteLister::list(int fd, const ListChoice &choice, ListCounts &counts, std::string &error) {
  quote_reading::PieceReader reader(fd, choice.charset);
  quote_reading::QuoteAssembler quotes;
  auto show = [&](const quote_reading::Quote &quote) {
    if (choice.pick && quote.number != static_cast<size_t>(*choice.pick)) return;
    if (choice.filter && !choice.filter->passes(quote.text)) return;
    ++counts.listed;
    // Not fprintf: mingw's own, which its C++ headers choose, flushes the
    // stream each time, a write of the listing for every quote.
    std::string heading = "--- quote " + std::to_string(quote.number) + " (line " +
                          std::to_string(quote.first_line) + ") ---\n";
    std::fwrite(heading.data(), 1, heading.size(), out_);
    host_.show(plugin_, one_quote_file(quote));
  };
  quote_reading::Piece piece;
  while (reader.next(piece))
    if (quotes.take(piece)) show(quotes.quote());
  if (reader.error() != 0) {
    error = reason_of(reader.error());
    return false;
  }
  if (quotes.finish()) show(quotes.quote());
  counts.quotes = quotes.count();
  return true;
}

}  // namespace door
