// SPDX-License-Identifier: MIT
// Keys are data bytes; telnet's commands are none, and neither is the end of
// an Enter, nor a cursor position report.
#include "caller_line/key_reader.h"

namespace door {

namespace {

constexpr unsigned char Escape = 0x1b;

}  // namespace

void KeyReader::drop(std::string_view bytes) {
  std::string data;
  if (telnet_)
    telnet_->receive(bytes, data);
  else if (reports_)
    data = bytes;
  // A report that comes partly before the key wait is still no key after it.
  if (reports_)
    for (char c : data)
      if (scanner_.take(c) == ReportScanner::Step::Junk) scanner_.take(c);
}

std::optional<unsigned char> KeyReader::key_of(char data, bool guarded) {
  auto key = static_cast<unsigned char>(data);
  bool enter = key == '\r' || key == '\n' || key == '\0';
  bool tail = tail_possible_ && (key == '\n' || key == '\0');
  tail_possible_ = enter_tails_ && key == '\r';
  if (tail || (guarded && enter)) return std::nullopt;
  return key;
}

unsigned char KeyReader::held_escape() {
  scanner_.reset();
  tail_possible_ = false;
  return Escape;
}

std::optional<unsigned char> KeyReader::take(std::string_view bytes, bool guarded, size_t &used) {
  // Where an ESC held in these bytes ends: what follows it stays on the line
  // when it turns out to be the key. One held from before is used up.
  size_t after_escape = 0;
  // Through telnet a byte at a time, so that no byte after the key is read.
  std::string data;
  for (used = 0; used < bytes.size();) {
    data.clear();
    if (telnet_)
      telnet_->receive(bytes.substr(used++, 1), data);
    else
      data = bytes[used++];
    for (char c : data) {
      if (!reports_) {
        if (auto key = key_of(c, guarded)) return key;
        continue;
      }
      using Step = ReportScanner::Step;
      Step step = scanner_.take(c);
      if (step == Step::EscapeKey) {
        used = after_escape;
        tail_possible_ = false;
        return Escape;
      }
      if (step == Step::Junk) step = scanner_.take(c);
      if (step == Step::Held && static_cast<unsigned char>(c) == Escape) after_escape = used;
      if (step != Step::Text) continue;
      if (auto key = key_of(c, guarded)) return key;
    }
  }
  return std::nullopt;
}

}  // namespace door
