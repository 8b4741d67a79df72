// SPDX-License-Identifier: MIT
// A POSIX extended regular expression, matched against the bytes of a quote:
// the system's regcomp where there is one, the C++ library's POSIX grammar on
// Windows, which has none.
#ifndef QUOTE_FORMAT_PATTERN_H
#define QUOTE_FORMAT_PATTERN_H

#include <memory>
#include <string>

namespace door {

class Pattern {
 public:
  Pattern();
  ~Pattern();
  Pattern(const Pattern &) = delete;
  Pattern &operator=(const Pattern &) = delete;

  // False, with the regex library's reason in error, when pattern does not
  // compile. Ignore_case folds the ASCII letters, and no other byte: the
  // program keeps the C locale, whose case is ASCII's alone, so that a byte
  // of code page 437 is never folded as some other code page would fold it.
  bool compile(const std::string &pattern, bool ignore_case, std::string &error);
  // Whether text, which holds no NUL, holds a match. Only after compile.
  bool found_in(const std::string &text) const;

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace door

#endif
