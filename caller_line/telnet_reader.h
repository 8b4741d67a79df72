// SPDX-License-Identifier: MIT
// The door's own reader of the telnet that a BBS has negotiated with its
// caller, the same on every system: a byte at a time, it says which bytes are
// data and which belong to telnet's commands. It answers nothing, so it keeps
// no options.
//
// How it reads (IAC is 255), malformed input included:
//   IAC IAC                    the data byte 255
//   IAC WILL|WONT|DO|DONT o    a negotiation: o is any byte, 255 too; no data
//   IAC SB o ... IAC SE        a sub-negotiation, however long; IAC IAC
//                              within it is part of it; no data
//   IAC SB o ... IAC x         (x neither SE nor IAC) the sub-negotiation
//                              ends, and IAC x is read as a command
//   IAC x                      any other command, IAC SE included: 2 bytes, no data
//   CR LF, CR NUL, CR alone    data as they come: the key reader takes an
//                              Enter and its LF or NUL as one key
//   a command cut between reads   goes on in the next read
//   any other byte             data
#ifndef CALLER_LINE_TELNET_READER_H
#define CALLER_LINE_TELNET_READER_H

#include <optional>
#include <string>
#include <string_view>

namespace door {

// What takes telnet's commands out of the bytes that come in on a line.
class TelnetInput {
 public:
  // Bytes from the line; appends their data bytes to data.
  virtual void receive(std::string_view bytes, std::string &data) = 0;

 protected:
  ~TelnetInput() = default;
};

class TelnetReader {
 public:
  // One byte from the line: the data byte it gives, if it gives one.
  std::optional<unsigned char> read(unsigned char byte);
  // Bytes from the line; appends their data bytes to data.
  void read(std::string_view bytes, std::string &data);

 private:
  enum class State {
    Data,
    Command,     // after IAC
    Option,      // after IAC and a verb of negotiation
    SubOption,   // after IAC SB
    SubData,     // within a sub-negotiation
    SubCommand,  // after IAC within a sub-negotiation
  };
  static State after_iac(unsigned char byte);

  State state_ = State::Data;
};

// Data for a telnet line: each byte 255 doubled.
std::string telnet_escaped(std::string_view data);

}  // namespace door

#endif
