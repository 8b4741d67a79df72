// SPDX-License-Identifier: MIT
// Fuzzes the host's count of a quote file's quotes, which decides the draw
// among several files: on any bytes, cut into reads anywhere, it must equal
// the count of the hosts' reading of each quote, which keeps to the
// plug-in's; and the filters' reading of each quote's text must join the
// same quotes.
//
// The input is a cut byte (the length of each read but the last, 0 for 1),
// then the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "quote_format/quote_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  size_t cut = data[0] == 0 ? 1 : data[0];
  std::string_view file(reinterpret_cast<const char *>(data) + 1, size - 1);

  quote_reading::PieceReader reader(file);
  quote_reading::QuoteAssembler quotes;
  quote_reading::QuoteJoiner joined;  // as a filter reads each quote's text
  quote_reading::Piece piece;
  auto same_quote = [&](bool assembled, bool joined_too) {
    if (assembled == joined_too && (!assembled || quotes.quote().text == joined.text())) return;
    std::fprintf(stderr, "fuzz check failed: the filter's reading joins another quote\n");
    std::abort();
  };
  while (reader.next(piece)) {
    bool assembled = quotes.take(piece);
    same_quote(assembled, joined.take(piece.kind, piece.text));
  }
  bool assembled = quotes.finish();
  same_quote(assembled, joined.finish());

  quote_reading::ChunkCounter counter;
  for (size_t at = 0; at < file.size(); at += cut)
    counter.take(file.data() + at, std::min(cut, file.size() - at));
  if (counter.finish() != quotes.count()) {
    std::fprintf(stderr, "fuzz check failed: the host counts another number of quotes\n");
    std::abort();
  }
  return 0;
}
