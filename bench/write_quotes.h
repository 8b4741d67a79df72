// SPDX-License-Identifier: MIT
// The command line that the quote-file generators share: BYTES FILE. A
// generator's Writer, made from a Random and the file, writes one quote a
// call and returns its bytes; the number of quotes is printed at the end.
#ifndef BENCH_WRITE_QUOTES_H
#define BENCH_WRITE_QUOTES_H

#include <cstdio>
#include <cstdlib>

#include "bench/random.h"

template <typename Writer>
int write_quotes(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BYTES FILE\n", argv[0]);
    return 2;
  }
  size_t target = std::strtoull(argv[1], nullptr, 10);
  std::FILE *out = std::fopen(argv[2], "w");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  static char buffer[1 << 20];
  std::setvbuf(out, buffer, _IOFBF, sizeof buffer);
  Random random(target | 1);
  Writer writer(random, out);
  size_t written = 0;
  long long quotes = 0;
  while (written < target) {
    written += writer.quote();
    ++quotes;
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::printf("%lld\n", quotes);
  return 0;
}

#endif
