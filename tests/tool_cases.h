// SPDX-License-Identifier: MIT
// The sysop's tools' cases, each a file and what the tool makes of it: run
// through quote-door, and through the tools' own functions where no program
// can be started.
#ifndef TESTS_TOOL_CASES_H
#define TESTS_TOOL_CASES_H

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace sysop_support {

// A line of words of eight letters and a space, cut to exactly length bytes.
inline std::string words_line(size_t length, char letter = 'w') {
  std::string line;
  while (line.size() < length) line += std::string(8, letter) + " ";
  line.resize(length);
  if (line.back() == ' ') line.back() = letter;
  return line;
}

// --check of q.txt.
struct CheckCase {
  const char *name;
  std::string file;
  std::string report;  // the whole of standard output
  int status;
};
inline void PrintTo(const CheckCase &c, std::ostream *out) { *out << c.name; }
extern const std::vector<CheckCase> CheckCases;

// --from-fortune of f.
struct FortuneCase {
  const char *name;
  std::string fortunes;
  std::string quotes;  // standard output
  std::string notes;   // standard error, the summary line aside
};
inline void PrintTo(const FortuneCase &c, std::ostream *out) { *out << c.name; }
extern const std::vector<FortuneCase> FortuneCases;

}  // namespace sysop_support

#endif
