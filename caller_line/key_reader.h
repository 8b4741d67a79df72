// SPDX-License-Identifier: MIT
// The caller's keys out of the bytes that come in on the line.
#ifndef CALLER_LINE_KEY_READER_H
#define CALLER_LINE_KEY_READER_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "caller_line/position_report.h"
#include "caller_line/telnet_reader.h"

namespace door {

class KeyReader {
 public:
  // telnet, when not null, takes the protocol's commands out first. With
  // enter_tails (a BBS's caller), a lone LF or NUL that comes first after
  // expect_key, or right after a CR, is the rest of an Enter (CR LF, CR
  // NUL), not a key.
  KeyReader(TelnetInput *telnet, bool enter_tails) : telnet_(telnet), enter_tails_(enter_tails) {}

  // Bytes from before the key is waited for: the protocol reads them, and
  // their keys do not count.
  void drop(std::string_view bytes);
  // The key is waited for from now on.
  void expect_key() { tail_possible_ = enter_tails_; }
  // The first key in bytes, if they hold one; used is set to the number of
  // bytes read up to the end of it (all of them when they hold none), so that
  // the rest can be left on the line. While guarded, CR, LF and NUL are no
  // key: they belong to an Enter pressed before the prompt.
  std::optional<unsigned char> take(std::string_view bytes, bool guarded, size_t &used);

  // The caller's terminal was asked where its cursor is: from now on its
  // reports (ESC [ row ; column R), however late, are no key, and an ESC is
  // one only when what follows it makes no report.
  void swallow_reports() { reports_ = true; }
  // Whether an ESC (or ESC [) waits for what follows it; when nothing does
  // soon, held_escape() gives it as the key.
  bool escape_held() const { return reports_ && scanner_.escape_held(); }
  unsigned char held_escape();

 private:
  std::optional<unsigned char> key_of(char data, bool guarded);

  TelnetInput *telnet_;
  bool enter_tails_;
  bool tail_possible_ = false;
  bool reports_ = false;
  ReportScanner scanner_;
};

}  // namespace door

#endif
