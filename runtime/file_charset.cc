// SPDX-License-Identifier: MIT
// The rule that tells a UTF-8 quote file from a code page 437 one, and the
// conversion of the former as it is read.
#include "runtime/file_charset.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "runtime/system.h"

namespace runtime {

namespace {

constexpr size_t ScanSize = 64 * 1024;

struct Block {
  char32_t first, last;
};

// The characters past ASCII that a UTF-8 quote file may hold by the rule.
constexpr Block Allowed[] = {
    {0x00A0, 0x024F},    // Latin-1 Supplement, Latin Extended-A and -B
    {0x0370, 0x03FF},    // Greek
    {0x0400, 0x04FF},    // Cyrillic
    {0x1E00, 0x1EFF},    // Latin Extended Additional
    {0x2000, 0x23FF},    // punctuation, currency, letterlike, arrows, mathematics, technical
    {0x2500, 0x27BF},    // box drawing, blocks, shapes, symbols, dingbats
    {0xFEFF, 0xFEFF},    // a byte-order mark, which shows nothing
    {0x1F300, 0x1FAFF},  // pictographs and emoji
};

// Where the run of ASCII bytes from data[at] ends, found eight bytes at a
// time: most of a quote file is ASCII.
size_t ascii_end(const unsigned char *data, size_t at, size_t size) {
  constexpr uint64_t High = 0x8080808080808080;
  for (uint64_t word = 0; at + 8 <= size; at += 8) {
    std::memcpy(&word, data + at, 8);
    if (word & High) break;
  }
  while (at < size && data[at] < 0x80) ++at;
  return at;
}

bool allowed(char32_t code) {
  for (const Block &block : Allowed)
    if (code >= block.first && code <= block.last) return true;
  return false;
}

}  // namespace

void CharsetScan::fail(CharsetReason reason, uint64_t at, char32_t code) {
  if (failed_ != CharsetReason::Ascii) return;
  failed_ = reason;
  failed_at_ = at;
  failed_code_ = code;
}

void CharsetScan::take_character(char32_t code, uint64_t at) {
  if (code == 0xFEFF && at == 0) {
    marked_ = true;
    return;
  }
  past_ascii_ = true;
  if (!allowed(code)) fail(CharsetReason::OtherScript, at, code);
  Script script = Script::None;
  if ((code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7) ||
      (code >= 0x1E00 && code <= 0x1EFF))
    script = Script::Latin;
  else if (code >= 0x370 && code <= 0x3FF)
    script = Script::Greek;
  else if (code >= 0x400 && code <= 0x4FF)
    script = Script::Cyrillic;
  if (script != Script::None && word_ != Script::None && word_ != script)
    fail(CharsetReason::MixedWord, at, code);
  word_ = script;
}

void CharsetScan::take_ascii(unsigned char c, uint64_t at) {
  bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  if (letter && word_ != Script::None && word_ != Script::Latin)
    fail(CharsetReason::MixedWord, at, c);
  word_ = letter ? Script::Latin : Script::None;
}

void CharsetScan::take(std::string_view bytes) {
  const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
  size_t size = bytes.size();
  for (size_t i = 0; i < size && !broken_; ++i) {
    unsigned char c = data[i];
    uint64_t at = offset_ + i;
    if (needed_ > 0) {
      bool fits = second_ ? c >= low_ && c <= high_ : c >= 0x80 && c <= 0xBF;
      second_ = false;
      if (!fits) {
        broken_ = true;
        fail(CharsetReason::NotUtf8, start_, 0);
        break;
      }
      code_ = code_ << 6 | (c & 0x3F);
      if (--needed_ == 0) take_character(code_, start_);
      continue;
    }
    if (c < 0x80) {
      // Of a run of ASCII, its first byte may end a word of another script
      // and its last begins the next: those between change nothing.
      size_t end = ascii_end(data, i, size);
      if (end - i > 2) {
        take_ascii(data[i], at);
        i = end - 1;
        c = data[i];
        at = offset_ + i;
      }
      take_ascii(c, at);
      continue;
    }
    Utf8Lead lead = utf8_lead(c);
    if (lead.more == 0) {
      broken_ = true;
      fail(CharsetReason::NotUtf8, at, 0);
      break;
    }
    needed_ = lead.more;
    second_ = true;
    low_ = lead.low;
    high_ = lead.high;
    code_ = c & (0x3F >> lead.more);
    start_ = at;
  }
  offset_ += size;
}

CharsetVerdict CharsetScan::finish() {
  if (needed_ > 0 && !broken_) {
    broken_ = true;
    fail(CharsetReason::NotUtf8, start_, 0);
  }
  if (!broken_ && marked_) return {FileCharset::Utf8, CharsetReason::ByteOrderMark};
  if (failed_ != CharsetReason::Ascii)
    return {FileCharset::Cp437, failed_, failed_at_, failed_code_};
  if (!past_ascii_) return {FileCharset::Cp437, CharsetReason::Ascii};
  return {FileCharset::Utf8, CharsetReason::Characters};
}

CharsetVerdict charset_of(std::string_view bytes) {
  CharsetScan scan;
  scan.take(bytes);
  return scan.finish();
}

CharsetVerdict charset_of_file(int fd) {
  CharsetScan scan;
  std::vector<char> buffer(ScanSize);
  bool read = system::rewind_file(fd);
  ptrdiff_t got = 0;
  while (read && !scan.settled() && (got = system::read_file(fd, buffer.data(), ScanSize)) > 0)
    scan.take({buffer.data(), static_cast<size_t>(got)});
  read = system::rewind_file(fd) && read && got >= 0;
  if (!read) return {};
  return scan.finish();
}

const char *charset_name(FileCharset charset) {
  return charset == FileCharset::Utf8 ? "UTF-8" : "code page 437";
}

std::string describe(const CharsetVerdict &verdict) {
  auto byte = [&] { return "byte " + std::to_string(verdict.at + 1); };
  auto character = [&] {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(verdict.code));
    return std::string(code);
  };
  std::string read = std::string("read as ") + charset_name(verdict.charset);
  switch (verdict.reason) {
    case CharsetReason::Ascii:
      return read + " (ASCII alone, the same in UTF-8)";
    case CharsetReason::ByteOrderMark:
      return read + " (by its byte-order mark)";
    case CharsetReason::Characters:
      return read + " (well-formed, of Latin, Greek, Cyrillic and symbols)";
    case CharsetReason::NotUtf8:
      return read + " (not UTF-8 from " + byte() + ")";
    case CharsetReason::OtherScript:
      return read + " (as UTF-8, " + byte() + " would be " + character() +
             ", of no script UTF-8 files are told by)";
    case CharsetReason::MixedWord:
      return read + " (as UTF-8, " + byte() + " would be " + character() +
             " in a word of another script)";
    case CharsetReason::Given:
      return read + " (by --file-charset)";
  }
  return read;
}

size_t utf8_to_cp437_in_place(char *bytes, size_t size, bool more_to_come, size_t &unfinished,
                              Cp437Counts &counts) {
  auto *data = reinterpret_cast<unsigned char *>(bytes);
  size_t out = 0;
  unfinished = 0;
  for (size_t i = 0; i < size;) {
    unsigned char c = data[i];
    if (c < 0x80) {
      size_t end = ascii_end(data, i, size);
      // The text never overtakes what is still to be read: a move forward.
      std::memmove(data + out, data + i, end - i);
      out += end - i;
      i = end;
      continue;
    }
    Utf8Lead lead = utf8_lead(c);
    char32_t code = c & (0x3F >> lead.more);
    size_t k = 1;
    for (; lead.more > 0 && k <= lead.more && i + k < size; ++k) {
      unsigned char next = data[i + k];
      bool fits = k == 1 ? next >= lead.low && next <= lead.high : next >= 0x80 && next <= 0xBF;
      if (!fits) break;
      code = code << 6 | (next & 0x3F);
    }
    if (lead.more > 0 && k == lead.more + 1 && code == 0xFEFF) {
      i += k;  // a byte-order mark is no text, at the start or anywhere
    } else if (lead.more > 0 && k == lead.more + 1) {
      Cp437Form form = cp437_form(code);
      // No form is longer than the UTF-8 it stands for: the text never
      // overtakes what is still to be read.
      std::memcpy(data + out, form.bytes.data(), form.bytes.size());
      out += form.bytes.size();
      if (form.kind != Cp437Form::Exact) ++counts.stood_in;
      if (form.kind == Cp437Form::None) ++counts.unknown;
      i += k;
    } else if (lead.more > 0 && i + k == size && more_to_come) {
      unfinished = size - i;
      break;
    } else {
      data[out++] = c;  // not UTF-8: the byte as code page 437 has it
      ++i;
    }
  }
  return out;
}

ptrdiff_t Cp437Reader::read_raw(char *buffer, size_t size) {
  if (fd_ >= 0) return system::read_file(fd_, buffer, size);
  size_t taken = std::min(size, memory_.size() - memory_at_);
  std::memcpy(buffer, memory_.data() + memory_at_, taken);
  memory_at_ += taken;
  return static_cast<ptrdiff_t>(taken);
}

ptrdiff_t Cp437Reader::read(char *buffer, size_t size) {
  if (charset_ == FileCharset::Cp437) return read_raw(buffer, size);
  for (;;) {
    size_t held = held_count_;
    std::memcpy(buffer, held_, held);
    ptrdiff_t got = read_raw(buffer + held, size - held);
    if (got < 0) return got;
    size_t total = held + static_cast<size_t>(got);
    size_t unfinished = 0;
    size_t out = utf8_to_cp437_in_place(buffer, total, got > 0, unfinished, counts_);
    std::memcpy(held_, buffer + total - unfinished, unfinished);
    held_count_ = unfinished;
    // A read of a byte-order mark or zero-width characters alone converts to
    // nothing, which is not the end of the file.
    if (out > 0 || got == 0) return static_cast<ptrdiff_t>(out);
  }
}

void Cp437Reader::restart() {
  held_count_ = 0;
  memory_at_ = 0;
  counts_ = {};
}

std::string read_as_cp437(std::string_view bytes, FileCharset charset) {
  if (charset == FileCharset::Cp437) return std::string(bytes);
  std::string text(bytes);
  size_t unfinished = 0;
  Cp437Counts counts;
  text.resize(utf8_to_cp437_in_place(text.data(), text.size(), false, unfinished, counts));
  return text;
}

}  // namespace runtime
