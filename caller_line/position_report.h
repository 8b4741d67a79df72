// SPDX-License-Identifier: MIT
// The cursor position reports that a terminal answers ESC [ 6 n with,
// ESC [ row ; column R, picked out of what the caller sends.
#ifndef CALLER_LINE_POSITION_REPORT_H
#define CALLER_LINE_POSITION_REPORT_H

namespace door {

class ReportScanner {
 public:
  enum class Step {
    Text,       // the byte is none of a report's
    Held,       // the byte may begin or continue a report
    Report,     // the byte ended a report: row() and column() hold it
    EscapeKey,  // what was held, an ESC or an ESC [, is no report: the ESC is a key, the byte comes after it
    Junk,       // what was held, a report begun, is no report and is dropped; the byte is to be taken again
  };

  Step take(char byte);
  // Whether an ESC, or an ESC [, is held: on a key, no more than that.
  bool escape_held() const { return state_ == State::Escape || state_ == State::Bracket; }
  // Forgets what is held.
  void reset() { state_ = State::Idle; }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  enum class State { Idle, Escape, Bracket, Row, Semicolon, Column };

  State state_ = State::Idle;
  int row_ = 0;
  int column_ = 0;
};

}  // namespace door

#endif
