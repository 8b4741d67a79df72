// SPDX-License-Identifier: MIT
// The characters of code page 437 and the stand-ins for those it lacks.
#include "runtime/unicode_cp437.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace runtime {

namespace {

// Bytes 128 to 255 of code page 437, as IBM's PC shows them.
constexpr char16_t Upper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

// The bytes are already in code page 437, not UTF-8: the bullet's "\xF9" is the small dot at byte
// 249. They may be empty, and they view string literals, so a form can hand them on without a
// copy.
struct StandIn {
  char32_t code;
  std::string_view bytes;
};

// In order of code point. Each stand-in is at most as long as the
// character's UTF-8: two bytes up to U+07FF, three up to U+FFFF.
constexpr StandIn StandIns[] = {
    {0x00A6, "|"},  {0x00A8, "\""},   {0x00AD, ""},    {0x00AF, "-"},   {0x00B3, "3"},
    {0x00B4, "'"},  {0x00B8, ","},    {0x00B9, "1"},   {0x00C0, "A"},   {0x00C1, "A"},
    {0x00C2, "A"},  {0x00C3, "A"},    {0x00C8, "E"},   {0x00CA, "E"},   {0x00CB, "E"},
    {0x00CC, "I"},  {0x00CD, "I"},    {0x00CE, "I"},   {0x00CF, "I"},   {0x00D0, "D"},
    {0x00D2, "O"},  {0x00D3, "O"},    {0x00D4, "O"},   {0x00D5, "O"},   {0x00D7, "x"},
    {0x00D8, "O"},  {0x00D9, "U"},    {0x00DA, "U"},   {0x00DB, "U"},   {0x00DD, "Y"},
    {0x00E3, "a"},  {0x00F0, "d"},    {0x00F5, "o"},   {0x00F8, "o"},   {0x00FD, "y"},
    {0x0152, "OE"}, {0x0153, "oe"},   {0x0160, "S"},   {0x0161, "s"},   {0x0178, "Y"},
    {0x017D, "Z"},  {0x017E, "z"},    {0x02BC, "'"},   {0x02C6, "^"},   {0x02DC, "~"},
    {0x2002, " "},  {0x2003, " "},    {0x2004, " "},   {0x2005, " "},   {0x2006, " "},
    {0x2007, " "},  {0x2008, " "},    {0x2009, " "},   {0x200A, " "},   {0x200B, ""},
    {0x200C, ""},   {0x200D, ""},     {0x2010, "-"},   {0x2011, "-"},   {0x2012, "-"},
    {0x2013, "-"},  {0x2014, "-"},    {0x2015, "-"},   {0x2018, "'"},   {0x2019, "'"},
    {0x201A, ","},  {0x201B, "'"},    {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""},
    {0x201F, "\""}, {0x2022, "\xF9"}, {0x2024, "."},   {0x2026, "..."}, {0x202F, " "},
    {0x2032, "'"},  {0x2033, "\""},   {0x2039, "<"},   {0x203A, ">"},   {0x2044, "/"},
    {0x205F, " "},  {0x2060, ""},     {0x20AC, "EUR"}, {0x2122, "TM"},  {0x2212, "-"},
    {0x2215, "/"},  {0x2217, "*"},    {0x3000, " "},   {0xFEFF, ""},
};

// Latin Extended-A, U+0100 to U+017F, as its letters without their marks;
// "?" where there is no one letter.
constexpr std::string_view ExtendedA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo??RrRrRr"
    "SsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

// cp437_form takes a letter by its offset from U+0100, so a letter dropped or added would shift
// all those after it. This catches a changed length, not two letters swapped.
static_assert(ExtendedA.size() == 128);
// cp437_form searches this table by halves, which misses entries that are out of order.
static_assert(std::is_sorted(std::begin(StandIns), std::end(StandIns),
                             [](const StandIn &a, const StandIn &b) { return a.code < b.code; }));

constexpr std::string_view Unknown = "?";

// The byte of each character of code page 437's upper half, by code point.
struct UpperIndex {
  // The two arrays run in parallel: bytes[i] is the byte of the character codes[i], and codes
  // ascends for the binary search.
  std::array<char16_t, 128> codes{};
  std::array<unsigned char, 128> bytes{};
  // Sorts positions in Upper rather than its values, so that each character keeps its byte. The
  // lowest character, U+00A0, is at position 127, so codes[0] is 0x00A0 and bytes[0] is 128 + 127
  // = 255.
  constexpr UpperIndex() {
    std::array<int, 128> order{};
    for (int i = 0; i < 128; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [](int a, int b) { return Upper[a] < Upper[b]; });
    for (int i = 0; i < 128; ++i) {
      codes[i] = Upper[order[i]];
      bytes[i] = static_cast<unsigned char>(128 + order[i]);
    }
  }
};
constexpr UpperIndex Index;

// The bytes of byte, as a view that lives as long as the program.
std::string_view byte_view(unsigned char byte) {
  // Static, because the views returned point into it. The length of 1 is given outright, so byte 0
  // is a view of one byte too, not an empty one.
  static const std::array<char, 256> all = [] {
    std::array<char, 256> bytes{};
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
    return bytes;
  }();
  return {&all[byte], 1};
}

}  // namespace

char32_t cp437_code_point(unsigned char byte) { return byte < 128 ? byte : Upper[byte - 128]; }

Cp437Form cp437_form(char32_t code) {
  if (code < 128) return {Cp437Form::Exact, byte_view(static_cast<unsigned char>(code))};
  // The search gives the first entry not below code, which may be the end or another character,
  // hence both tests after it. The comparison is made at 32 bits, so a code past U+FFFF matches
  // nothing here.
  const auto *found = std::lower_bound(Index.codes.begin(), Index.codes.end(), code);
  if (found != Index.codes.end() && *found == code)
    return {Cp437Form::Exact, byte_view(Index.bytes[found - Index.codes.begin()])};
  const auto *stand_in =
      std::lower_bound(std::begin(StandIns), std::end(StandIns), code,
                       [](const StandIn &entry, char32_t wanted) { return entry.code < wanted; });
  if (stand_in != std::end(StandIns) && stand_in->code == code)
    return {Cp437Form::StandIn, stand_in->bytes};
  // U+0151 has offset 0x51, which is 81, and gives "o". A "?" here means no letter, and falls
  // through to None so that it is counted as unknown.
  if (code >= 0x100 && code < 0x100 + ExtendedA.size() && ExtendedA[code - 0x100] != '?')
    return {Cp437Form::StandIn, ExtendedA.substr(code - 0x100, 1)};
  return {Cp437Form::None, Unknown};
}

// Adds to out and counts without clearing them, so totals can run over several calls. On failure
// both keep what came before the bad sequence; bad_at is set only then.
bool utf8_to_cp437(std::string_view text, std::string &out, Cp437Counts &counts, size_t &bad_at) {
  for (size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    // ASCII has to be taken here: utf8_lead gives it 0 continuation bytes, which below means a bad
    // lead.
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    auto [more, low, high] = utf8_lead(lead);
    // Keeps the lead's payload bits: 5, 4 or 3 of them for 1, 2 or 3 continuation bytes. For E2 80
    // A6 code goes 0x2, 0x80, 0x2026.
    char32_t code = lead & (0x3F >> more);
    // Checked before any continuation byte is read, so the loop stays inside text. With
    // "ab\xe2\x80", 2 < 4 - 2 is false and the sequence is refused at offset 2.
    bool whole = more > 0 && more < text.size() - i;
    for (size_t k = 1; whole && k <= more; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      // Only the first continuation byte has bounds that depend on the lead: after 0xED it may
      // reach 0x9F, which shuts out surrogates.
      whole = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
      code = code << 6 | (next & 0x3F);
    }
    if (!whole) {
      bad_at = i;
      return false;
    }
    Cp437Form form = cp437_form(code);
    out += form.bytes;
    // Counted even when form.bytes is empty, as for U+200B.
    if (form.kind != Cp437Form::Exact) ++counts.stood_in;
    if (form.kind == Cp437Form::None) ++counts.unknown;
    i += more + 1;
  }
  return true;
}

}  // namespace runtime
