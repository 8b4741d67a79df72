// SPDX-License-Identifier: MIT
// A pattern compiled by the C++ library's POSIX extended grammar, in the
// classic locale.
#include <regex>

#include "quote_format/pattern.h"

namespace door {

struct Pattern::Compiled {
  std::regex regex;
};

Pattern::Pattern() = default;
Pattern::~Pattern() = default;

bool Pattern::compile(const std::string &pattern, bool ignore_case, std::string &error) {
  auto flags = std::regex::extended | std::regex::nosubs;
  if (ignore_case) flags |= std::regex::icase;
  try {
    compiled_ = std::make_unique<Compiled>(Compiled{std::regex(pattern, flags)});
  } catch (const std::regex_error &failed) {
    error = failed.what();
    return false;
  }
  return true;
}

bool Pattern::found_in(const std::string &text) const {
  return std::regex_search(text, compiled_->regex);
}

}  // namespace door
