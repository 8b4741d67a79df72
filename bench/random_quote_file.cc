// SPDX-License-Identifier: MIT
// Writes a random quote file that leans on the edges of the quote file's rules and of the line
// reader: separators with and without spaces, stars that are text, empty lines, lines of spaces,
// runs of leading spaces of every length, CR LF and bare CR, NUL bytes, tabs, bytes above 127,
// lines about the 128 bytes of a short line's move, the 299 of a read and past them, quotes
// about the 1200 bytes of the quote buffer, and lines across the reader's 4 KiB listings and
// 64 KiB reads. For same_output.sh, which runs two builds on such files.
//
// Usage: random_quote_file SEED FILE. Prints the number of separator lines written, a bound of
// the number of quotes, for choosing picks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "bench/random.h"

namespace {

constexpr const char *Words[] = {"a",     "be",   "quote", "door", "ORVA",      "--",      "-",
                                 "*",     "**",   "x*",    "*x",   "\t",        "caf\xe9", "Ann",
                                 "- Bob", "--Cy", ".",     "word", "longerword"};
constexpr const char *Separators[] = {"*", " *", "*  ", "   *   ", "        *", "*        "};
constexpr const char *LineEnds[] = {"\n", "\r\n", "\n", "\n", "\r\n"};

std::string text_line(Random &random, size_t length) {
  std::string line(static_cast<size_t>(random.between(0, 3)) * (random.between(0, 3) == 0 ? 4 : 1),
                   ' ');
  while (line.size() < length) {
    line += Words[random.next() % std::size(Words)];
    line += ' ';
  }
  line.resize(length);
  return line;
}

// One line, its line end included.
std::string line(Random &random, const char *end) {
  int kind = random.between(0, 99);
  std::string text;
  if (kind < 18) {
    text = Separators[random.next() % std::size(Separators)];
  } else if (kind < 24) {
    text = "";  // an empty line
  } else if (kind < 27) {
    text = std::string(static_cast<size_t>(random.between(1, 20)), ' ');
  } else if (kind < 40) {
    text = std::string(static_cast<size_t>(random.between(1, 17)), ' ') + "-- " +
           text_line(random, static_cast<size_t>(random.between(1, 30)));
  } else if (kind < 46) {
    // About the fixed move of a short line, a read of 299 and the quote buffer's room.
    const int lengths[] = {126, 127, 128, 129, 297, 298, 299, 300, 301, 598, 599, 1300};
    text = text_line(random, static_cast<size_t>(lengths[random.next() % std::size(lengths)]));
  } else if (kind < 49) {
    text = text_line(random, static_cast<size_t>(random.between(1, 40)));
    text[random.next() % text.size()] = random.between(0, 1) ? '\r' : '\0';
  } else if (kind < 51) {
    text = "*" + std::string(static_cast<size_t>(random.between(0, 3)), ' ') + "\t*";
  } else {
    text = text_line(random, static_cast<size_t>(random.between(1, 90)));
  }
  return text + end;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SEED FILE\n", argv[0]);
    return 2;
  }
  Random random(std::strtoull(argv[1], nullptr, 10) * 2654435761u + 1);
  std::FILE *out = std::fopen(argv[2], "wb");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  // Mostly small files; some of many lines, past a 64 KiB read and many 4 KiB listings.
  int size_kind = random.between(0, 99);
  size_t lines = size_kind < 70   ? static_cast<size_t>(random.between(0, 40))
                 : size_kind < 95 ? static_cast<size_t>(random.between(40, 2000))
                                  : static_cast<size_t>(random.between(2000, 40000));
  const char *end = LineEnds[random.next() % std::size(LineEnds)];
  bool mixed_ends = random.between(0, 3) == 0;
  long separators = 0;
  for (size_t i = 0; i < lines; ++i) {
    if (mixed_ends) end = LineEnds[random.next() % std::size(LineEnds)];
    std::string next = line(random, end);
    separators += next.find('*') != std::string::npos;
    std::fwrite(next.data(), 1, next.size(), out);
  }
  // Now and then a last line without a line end.
  if (random.between(0, 3) == 0) {
    std::string last = text_line(random, static_cast<size_t>(random.between(1, 50)));
    std::fwrite(last.data(), 1, last.size(), out);
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::printf("%ld\n", separators + 1);
  return 0;
}
