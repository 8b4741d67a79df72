// SPDX-License-Identifier: MIT
// The table of Unicode to code page 437: every byte's character against the
// C library's iconv, the stand-ins, and the UTF-8 that is refused.
#include "runtime/unicode_cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

using runtime::Cp437Counts;
using runtime::Cp437Form;

std::string utf8_of(char32_t code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// Every byte of code page 437 is the character iconv says, and that
// character turns back into the byte.
TEST(UnicodeCp437, EveryByteIsTheCharacterIconvReadsAndBack) {
  iconv_t convert = iconv_open("UTF-8", "CP437");
  ASSERT_NE(convert, reinterpret_cast<iconv_t>(-1));
  for (int byte = 1; byte < 256; ++byte) {
    char in = static_cast<char>(byte), out[8];
    char *in_at = &in, *out_at = out;
    size_t in_left = 1, out_left = sizeof out;
    ASSERT_NE(iconv(convert, &in_at, &in_left, &out_at, &out_left), static_cast<size_t>(-1));
    std::string expected(out, out_at);
    auto code = runtime::cp437_code_point(static_cast<unsigned char>(byte));
    EXPECT_EQ(utf8_of(code), expected) << "byte " << byte;
    Cp437Form form = runtime::cp437_form(code);
    EXPECT_EQ(form.kind, Cp437Form::Exact) << "byte " << byte;
    EXPECT_EQ(form.bytes, std::string(1, static_cast<char>(byte))) << "byte " << byte;
  }
  iconv_close(convert);
}

// No character becomes more bytes than its UTF-8, so a converted line never
// grows past the limits it was fitted to.
TEST(UnicodeCp437, NoFormIsLongerThanItsUtf8) {
  for (char32_t code = 0; code < 0x11000; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    Cp437Form form = runtime::cp437_form(code);
    auto number = static_cast<unsigned>(code);
    EXPECT_LE(form.bytes.size(), utf8_of(code).size()) << "U+" << std::hex << number;
    if (form.kind == Cp437Form::Exact) continue;
    for (unsigned char c : form.bytes)
      EXPECT_TRUE(c >= 32 && c != 127) << "a control character for U+" << std::hex << number;
  }
}

TEST(UnicodeCp437, TextTakesItsFormsAndCountsTheStandIns) {
  struct Row {
    const char *utf8;
    std::string cp437;
    size_t stood_in, unknown;
  } rows[] = {
      {"plain ASCII\t~", "plain ASCII\t~", 0, 0},
      {"Caf\u00e9 \u00bd \u2591\u03c0", "Caf\x82 \xab \xb0\xe3", 0, 0},
      {"\u2018single\u2019 \u201cdouble\u201d", "'single' \"double\"", 4, 0},
      {"a\u2013b\u2014c\u2212d", "a-b-c-d", 3, 0},
      {"wait\u2026", "wait...", 1, 0},
      {"\xef\xbb\xbfzero\u200bwidth", "zerowidth", 2, 0},
      {"S\u00e3o Pa\u0151lo \u0141\u00f3d\u017a",
       "Sao Paolo L\xa2"
       "dz",
       4, 0},
      {"\u0152uvre", "OEuvre", 1, 0},
      // No stand-in: a question mark, counted.
      {"\u65e5\u672c \U0001F600!", "?? ?!", 3, 3},
      {"\u00a9 \u0132", "? ?", 2, 2},
  };
  for (const Row &row : rows) {
    std::string out;
    Cp437Counts counts;
    size_t bad_at = 99;
    EXPECT_TRUE(runtime::utf8_to_cp437(row.utf8, out, counts, bad_at)) << row.utf8;
    EXPECT_EQ(out, row.cp437) << row.utf8;
    EXPECT_EQ(counts.stood_in, row.stood_in) << row.utf8;
    EXPECT_EQ(counts.unknown, row.unknown) << row.utf8;
  }
}

TEST(UnicodeCp437, WhatIsNotUtf8IsRefusedWhereItStarts) {
  struct Row {
    std::string bytes;
    size_t bad_at;
  } rows[] = {
      {"Caf\xe9 au lait", 3},   // Latin-1
      {"ab\xc3", 2},            // cut short at the end
      {"ab\xe2\x80", 2},        // cut short at the end, three bytes
      {"\xe2\x80z", 0},         // cut short by a letter
      {"x\x80", 1},             // a lone continuation byte
      {"\xc0\xaf", 0},          // overlong "/"
      {"\xe0\x80\xaf", 0},      // overlong, three bytes
      {"ok \xed\xa0\x80", 3},   // a surrogate
      {"\xf4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xf5\x80\x80\x80", 0},  // no such lead byte
      {"\xc3\xa9\xff", 2},      // after a good sequence
  };
  for (const Row &row : rows) {
    std::string out;
    Cp437Counts counts;
    size_t bad_at = 99;
    EXPECT_FALSE(runtime::utf8_to_cp437(row.bytes, out, counts, bad_at)) << row.bytes;
    EXPECT_EQ(bad_at, row.bad_at) << row.bytes;
  }
}

}  // namespace
