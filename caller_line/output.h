// SPDX-License-Identifier: MIT
// Where a Screen's bytes go: the caller's line, or a file of the sysop's.
#ifndef CALLER_LINE_OUTPUT_H
#define CALLER_LINE_OUTPUT_H

#include <string_view>

namespace door {

class Output {
 public:
  virtual void send(std::string_view bytes) = 0;

 protected:
  ~Output() = default;
};

}  // namespace door

#endif
