// SPDX-License-Identifier: MIT
// The plug-in's lines re-flowed for a caller narrower than the 78 columns
// they were written for: broken at spaces within the width, each row under
// the line's own indent.
#ifndef CALLER_LINE_LINE_FLOW_H
#define CALLER_LINE_LINE_FLOW_H

#include <cstdint>
#include <vector>

namespace door {

// What the screen is given: a byte of text, which takes one column (an ESC
// of the quote's own included), or a colour change, which takes none.
struct Cell {
  bool color = false;
  uint8_t value = 0;

  bool operator==(const Cell &) const = default;
};

class LineFlow {
 public:
  explicit LineFlow(int columns) : columns_(columns) {}

  // Takes one cell; appends to out what can be sent now: the rows that are
  // complete. A word longer than a row is cut at the width.
  void put(Cell cell, std::vector<Cell> &out);
  // Appends the row being written as far as it is, and goes on from there.
  void flush(std::vector<Cell> &out);
  // The line being written, when it has not been broken, is centred within
  // the width; out as for put.
  void centre(std::vector<Cell> &out);
  // Forgets the line being written.
  void drop_line();

 private:
  void put_byte(uint8_t byte, std::vector<Cell> &out);
  void place_word(std::vector<Cell> &out);
  // Moves the held cells up to and including text bytes of the word to the row.
  void move_to_row(int text);
  void break_row(std::vector<Cell> &out);
  int room() const { return columns_ - indent_; }

  const int columns_;
  // The line's indent: its leading spaces, counted until its first word, then
  // kept for every row when it leaves half the width or more for the text.
  int leading_ = 0;
  int indent_ = 0;
  bool in_indent_ = true;
  bool first_row_ = true;
  bool row_has_word_ = false;
  int row_columns_ = 0;
  std::vector<Cell> row_;  // the row as it will be sent
  // What came since the last word placed: the spaces before the next word,
  // its colour changes and its bytes.
  std::vector<Cell> held_;
  int gap_ = 0;   // spaces in held_
  int word_ = 0;  // text bytes in held_
};

}  // namespace door

#endif
