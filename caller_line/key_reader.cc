// SPDX-License-Identifier: MIT
// Keys are data bytes; telnet's commands are none, and neither is the end of an Enter.
#include "caller_line/key_reader.h"

namespace door {

void KeyReader::drop(std::string_view bytes) {
  std::string data;
  if (telnet_) telnet_->receive(bytes, data);
}

std::optional<unsigned char> KeyReader::key_of(char data, bool guarded) {
  auto key = static_cast<unsigned char>(data);
  bool enter = key == '\r' || key == '\n' || key == '\0';
  bool tail = tail_possible_ && (key == '\n' || key == '\0');
  tail_possible_ = enter_tails_ && key == '\r';
  if (tail || (guarded && enter)) return std::nullopt;
  return key;
}

std::optional<unsigned char> KeyReader::take(std::string_view bytes, bool guarded, size_t &used) {
  // Through telnet a byte at a time, so that no byte after the key is read.
  std::string data;
  for (used = 0; used < bytes.size();) {
    data.clear();
    if (telnet_)
      telnet_->receive(bytes.substr(used++, 1), data);
    else
      data = bytes[used++];
    for (char c : data)
      if (auto key = key_of(c, guarded)) return key;
  }
  return std::nullopt;
}

}  // namespace door
