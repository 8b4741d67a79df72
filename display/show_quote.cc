// SPDX-License-Identifier: MIT
// Word wrap of the quote: only the space separates words, runs of spaces
// collapse to one, and a word longer than a line is printed whole.
#include "display/show_quote.h"

#include "host/host_calls.h"
#include "quotes/random_quote.h"

namespace {

constexpr int Indent = 2;
constexpr size_t Width = 76;
constexpr uint8_t TextColor = 15;        // bright white
constexpr uint8_t AttributionColor = 8;  // dark grey

}  // namespace

void print_spaces(int n) {
  for (int i = 0; i < n; ++i) put_char(' ');
}

void show_quote() {
  const char *marker = find_substring(QuoteBuffer, " -- ");
  set_color(TextColor);
  print_spaces(Indent);
  size_t column = 0;
  const char *cursor = QuoteBuffer;
  while (*cursor != '\0') {
    while (*cursor == ' ') ++cursor;
    if (*cursor == '\0') break;
    // The attribution starts at the marker's hyphens. Of the marker's
    // characters a word can start only there, after its space, so the
    // colour changes once.
    if (marker && cursor == marker + 1) set_color(AttributionColor);
    const char *end = cursor;
    while (*end != '\0' && *end != ' ') ++end;
    size_t length = end - cursor;
    if (column != 0 && column + length + 1 > Width) {
      put_char('\n');
      print_spaces(Indent);
      column = 0;
    } else if (column != 0) {
      put_char(' ');
      ++column;
    }
    for (; cursor < end; ++cursor) put_char(static_cast<unsigned char>(*cursor));
    column += length;
  }
  put_string("\n");
}
