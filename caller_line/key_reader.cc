// SPDX-License-Identifier: MIT
// Keys are data bytes; telnet's commands are none, and neither is the end of an Enter.
#include "caller_line/key_reader.h"

namespace door {

std::string KeyReader::data_of(std::string_view bytes) {
  if (!telnet_) return std::string(bytes);
  std::string data;
  telnet_->receive(bytes, data);
  return data;
}

void KeyReader::drop(std::string_view bytes) { data_of(bytes); }

std::optional<unsigned char> KeyReader::take(std::string_view bytes) {
  for (char c : data_of(bytes)) {
    auto key = static_cast<unsigned char>(c);
    bool tail = tail_possible_ && (key == '\n' || key == '\0');
    tail_possible_ = false;
    if (!tail) return key;
  }
  return std::nullopt;
}

}  // namespace door
