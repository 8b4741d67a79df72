// SPDX-License-Identifier: MIT
// A report's state machine. Its numbers may be of any length (a long one is
// still a report, and no key), and stop growing at MaxNumber.
#include "caller_line/position_report.h"

namespace door {

namespace {

constexpr char Escape = '\x1b';
constexpr int MaxNumber = 9999;

bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }

void add_digit(int &number, char digit) {
  // Testing before multiplying keeps the int small however many digits come: at most 9998 * 10 +
  // 9, which the next line cuts to 9999.
  number = number >= MaxNumber ? MaxNumber : number * 10 + (digit - '0');
  if (number > MaxNumber) number = MaxNumber;
}

}  // namespace

ReportScanner::Step ReportScanner::take(char byte) {
  switch (state_) {
    case State::Idle:
      if (byte != Escape) return Step::Text;
      state_ = State::Escape;
      return Step::Held;
    case State::Escape:
    case State::Bracket:
      if (state_ == State::Escape && byte == '[') {
        state_ = State::Bracket;
        return Step::Held;
      }
      if (state_ == State::Bracket && is_digit(byte)) {
        state_ = State::Row;
        // Assigned, not added to, so nothing of an earlier report's row remains.
        row_ = byte - '0';
        return Step::Held;
      }
      // The byte is not consumed: after ESC [ A the caller gets EscapeKey, with the A still to be
      // dealt with.
      state_ = State::Idle;
      return Step::EscapeKey;
    case State::Row:
      if (is_digit(byte)) {
        add_digit(row_, byte);
        return Step::Held;
      }
      if (byte == ';') {
        state_ = State::Semicolon;
        return Step::Held;
      }
      break;
    case State::Semicolon:
      if (is_digit(byte)) {
        state_ = State::Column;
        column_ = byte - '0';
        return Step::Held;
      }
      break;
    case State::Column:
      if (is_digit(byte)) {
        add_digit(column_, byte);
        return Step::Held;
      }
      if (byte == 'R') {
        state_ = State::Idle;
        return Step::Report;
      }
      break;
  }
  // Idle before returning Junk, so the same byte can be taken again at once: in ESC [ 12 ; x the
  // second take of x gives Text, and an ESC would be Held. From Idle it cannot be Junk twice.
  state_ = State::Idle;
  return Step::Junk;
}

}  // namespace door
