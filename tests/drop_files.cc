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
  // Index 35 lies past the end of the 31-line form.
  if (fields.long_form) each[35] = "ada";
  return lines(each, fields.end);
}

std::string dorinfo_def(const DorInfo &fields) {
  return lines({"Harbour Light BBS", "Grace", "Hopper", "COM1", "38400 BAUD,N,8,1", "0",
                fields.first, fields.last, "London", fields.graphics, "10", fields.minutes, "-1"},
               fields.end);
}

std::string chain_txt(const ChainTxt &fields) {
  std::vector<std::string> each(31, "0");
  each[0] = fields.user;
  each[1] = fields.alias;
  each[2] = "Ada Lovelace";
  each[8] = "80";
  each[9] = "25";
  each[13] = fields.ansi;
  each[15] = fields.seconds;
  each[20] = "38400";
  each[22] = "Harbour Light BBS";
  return lines(each, "\r\n");
}

}  // namespace testing_support
