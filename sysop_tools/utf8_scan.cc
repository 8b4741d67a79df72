// SPDX-License-Identifier: MIT
// The well-formed sequences of UTF-8 (RFC 3629): a lead byte C2-F4 and one to
// three continuation bytes 80-BF, with tighter bounds on the second byte after
// E0, ED, F0 and F4.
#include "sysop_tools/utf8_scan.h"

#include "runtime/unicode_cp437.h"

namespace door {

void Utf8Scan::start(unsigned char lead, size_t line, size_t offset) {
  runtime::Utf8Lead bounds = runtime::utf8_lead(lead);
  needed_ = bounds.more;
  low_ = bounds.low;
  high_ = bounds.high;
  second_ = true;
  line_ = line;
  offset_ = offset;
}

void Utf8Scan::take(std::string_view bytes, size_t line, size_t offset) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (needed_ > 0) {
      bool fits = second_ ? c >= low_ && c <= high_ : c >= 0x80 && c <= 0xBF;
      second_ = false;
      if (fits) {
        if (--needed_ == 0 && count_++ == 0) {
          first_line_ = line_;
          first_offset_ = offset_;
        }
        continue;
      }
      needed_ = 0;  // broken off: this byte may start a sequence of its own
    }
    if (c >= 0x80) start(c, line, offset + i);
  }
}

}  // namespace door
