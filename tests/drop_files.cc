// SPDX-License-Identifier: MIT
// The tests' drop files.
#include "tests/drop_files.h"

#include <vector>

namespace testing_support {

namespace {

std::string lines(const std::vector<std::string> &each, const char *end) {
  std::string text;
  for (const std::string &line : each) text += line + end;
  return text;
}

}  // namespace

std::string door32_sys(const Door32Sys &fields) {
  return lines({fields.comm, fields.handle, "38400", "Some BBS v1.0", "1", "Ada Lovelace", "ada",
                "255", fields.minutes, fields.emulation, fields.node},
               fields.end);
}

std::string door_sys(const DoorSys &fields) {
  std::vector<std::string> each(fields.long_form ? 52 : 31, "x");
  each[0] = "COM1:";
  each[3] = "2";
  each[9] = "Ada Lovelace";
  each[17] = fields.seconds;
  each[18] = fields.minutes;
  each[19] = fields.graphics;
  if (fields.long_form) each[35] = "ada";
  return lines(each, "\r\n");
}

}  // namespace testing_support
