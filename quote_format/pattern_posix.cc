// SPDX-License-Identifier: MIT
// A pattern compiled by the C library's regcomp.
#include "quote_format/pattern.h"

#include <regex.h>

namespace door {

struct Pattern::Compiled {
  regex_t regex;
  bool compiled = false;  // a regcomp that failed leaves nothing to free
  ~Compiled() {
    if (compiled) regfree(&regex);
  }
};

Pattern::Pattern() = default;
Pattern::~Pattern() = default;

bool Pattern::compile(const std::string &pattern, bool ignore_case, std::string &error) {
  auto compiled = std::make_unique<Compiled>();
  int flags = REG_EXTENDED | REG_NOSUB | (ignore_case ? REG_ICASE : 0);
  int status = regcomp(&compiled->regex, pattern.c_str(), flags);
  if (status != 0) {
    char reason[256];
    regerror(status, &compiled->regex, reason, sizeof reason);
    error = reason;
    return false;
  }
  compiled->compiled = true;
  compiled_ = std::move(compiled);
  return true;
}

bool Pattern::found_in(const std::string &text) const {
  return regexec(&compiled_->regex, text.c_str(), 0, nullptr, 0) == 0;
}

}  // namespace door
