// SPDX-License-Identifier: MIT
// Drop files as a BBS writes them, for the tests: the fields a test names, the
// others as a BBS fills them.
#ifndef TESTS_DROP_FILES_H
#define TESTS_DROP_FILES_H

#include <string>

namespace testing_support {

struct Door32Sys {
  std::string comm = "2";  // 0 the standard streams, 1 a serial line, 2 a telnet socket
  std::string handle = "5";
  std::string minutes = "46";   // the caller's time left
  std::string emulation = "1";  // 1 to 4 ANSI, else plain ASCII
  std::string node = "3";
  const char *end = "\r\n";
};

// Eleven lines; the user is "ada", alias of "Ada Lovelace".
std::string door32_sys(const Door32Sys &fields);

struct DoorSys {
  std::string seconds = "600";  // line 18, the time left
  std::string minutes = "1";    // line 19, the time left when line 18 is not a number
  std::string graphics = "GR";  // line 20: GR or RIP for ANSI
  bool long_form = true;        // 52 lines, with the alias "ada" on line 36; else 31
  const char *end = "\r\n";
};

// Node 2, the caller "Ada Lovelace" on COM1:.
std::string door_sys(const DoorSys &fields);

struct DorInfo {
  std::string first = "ADA", last = "LOVELACE";  // lines 7 and 8, the caller's name
  std::string graphics = "1";                    // line 10: 0 ASCII, else ANSI
  std::string minutes = "60";                    // line 12, the time left
  const char *end = "\r\n";
};

// Thirteen lines of a caller on COM1.
std::string dorinfo_def(const DorInfo &fields);

struct ChainTxt {
  std::string user = "27";  // line 1, the user number
  std::string alias = "ada";
  std::string ansi = "1";       // line 14
  std::string seconds = "600";  // line 16, the time left
};

// Thirty-one lines of "Ada Lovelace".
std::string chain_txt(const ChainTxt &fields);

}  // namespace testing_support

#endif
