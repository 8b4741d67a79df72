// SPDX-License-Identifier: MIT
// The reader of a BBS's telnet: a state machine of a few states, one byte at a time.
#include "caller_line/telnet_reader.h"

namespace door {

namespace {

constexpr unsigned char Iac = 255, Sb = 250, Se = 240, Will = 251, Dont = 254;

}  // namespace

TelnetReader::State TelnetReader::after_iac(unsigned char byte) {
  if (byte >= Will && byte <= Dont) return State::Option;
  if (byte == Sb) return State::SubOption;
  return State::Data;  // a command of two bytes
}

std::optional<unsigned char> TelnetReader::read(unsigned char byte) {
  switch (state_) {
    case State::Data:
      if (byte != Iac) return byte;
      state_ = State::Command;
      return std::nullopt;
    case State::Command:
      if (byte == Iac) {
        state_ = State::Data;
        return byte;
      }
      state_ = after_iac(byte);
      return std::nullopt;
    case State::Option:
      state_ = State::Data;
      return std::nullopt;
    case State::SubOption:
      state_ = State::SubData;
      return std::nullopt;
    case State::SubData:
      if (byte == Iac) state_ = State::SubCommand;
      return std::nullopt;
    case State::SubCommand:
      // IAC IAC is the sub-negotiation's own 255; any command but SE ends it
      // (the client never sent its end) and is read as one.
      state_ = byte == Se ? State::Data : byte == Iac ? State::SubData : after_iac(byte);
      return std::nullopt;
  }
  return std::nullopt;
}

void TelnetReader::read(std::string_view bytes, std::string &data) {
  for (char c : bytes)
    if (auto byte = read(static_cast<unsigned char>(c))) data += static_cast<char>(*byte);
}

std::string telnet_escaped(std::string_view data) {
  std::string escaped;
  escaped.reserve(data.size() + data.size() / 16);
  for (char c : data) {
    escaped += c;
    if (static_cast<unsigned char>(c) == Iac) escaped += c;
  }
  return escaped;
}

}  // namespace door
