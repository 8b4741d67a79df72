// SPDX-License-Identifier: MIT
// Fuzzes the host's count of a quote file's quotes, which decides the draw
// among several files: on any bytes, cut into reads anywhere, it must equal
// the count of the hosts' reading of each quote, which keeps to the
// plug-in's; and the filters' reading of each quote's text must join the
// same quotes. The file is read in its character set, and its conversion
// from UTF-8 read by read must give the same text as at once.
//
// The input is a cut byte (the length of each read but the last, 0 for 1),
// then the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "quote_format/quote_reading.h"
#include "runtime/file_charset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  size_t cut = data[0] == 0 ? 1 : data[0];
  std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
  runtime::FileCharset charset = runtime::charset_of(bytes).charset;
  std::string converted = runtime::read_as_cp437(bytes, runtime::FileCharset::Utf8);
  runtime::Cp437Reader by_reads(bytes, runtime::FileCharset::Utf8);
  std::string read_by_reads;
  char buffer[260];
  size_t read_size = std::max<size_t>(cut, 4);
  for (ptrdiff_t got = 0; (got = by_reads.read(buffer, read_size)) > 0;)
    read_by_reads.append(buffer, static_cast<size_t>(got));
  if (read_by_reads != converted) {
    std::fprintf(stderr, "fuzz check failed: the conversion read by read gives other text\n");
    std::abort();
  }
  std::string_view file =
      charset == runtime::FileCharset::Utf8 ? std::string_view(converted) : bytes;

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
