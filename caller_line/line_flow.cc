// SPDX-License-Identifier: MIT
// Re-flowing a line one cell at a time, holding no more than a row and a word.
#include "caller_line/line_flow.h"

#include <algorithm>

namespace door {

namespace {

constexpr Cell Space{false, ' '};
constexpr Cell LineEnd{false, '\n'};
// Colour changes without text between them are held no further than this,
// so that a module that sends them without end holds little.
constexpr size_t HeldBound = 4096;

bool is_space(Cell cell) { return cell == Space; }

}  // namespace

void LineFlow::put(Cell cell, std::vector<Cell> &out) {
  if (!cell.color) return put_byte(cell.value, out);
  held_.push_back(cell);
  if (held_.size() + row_.size() > HeldBound) flush(out);
}

void LineFlow::put_byte(uint8_t byte, std::vector<Cell> &out) {
  if (byte == '\n') {
    flush(out);
    out.push_back(LineEnd);
    drop_line();
    return;
  }
  if (byte == ' ') {
    if (word_ > 0) place_word(out);
    if (in_indent_) ++leading_;
    held_.push_back(Space);
    ++gap_;
    return;
  }
  if (in_indent_) {
    in_indent_ = false;
    indent_ = leading_ <= columns_ / 2 ? leading_ : 0;
  }
  held_.push_back({false, byte});
  ++word_;
  // A word that no row can hold is cut at the width.
  if (word_ > room()) {
    if (row_has_word_) break_row(out);
    move_to_row(room());
    break_row(out);
  }
}

// On the same row after a space when it fits, else at the start of the next.
void LineFlow::place_word(std::vector<Cell> &out) {
  if (row_has_word_ && row_columns_ + gap_ + word_ > columns_) break_row(out);
  move_to_row(word_);
}

// The spaces before a row's first word are its indent: on the line's first
// row as many of the line's own as the indent keeps, on the others the indent
// the row starts with.
void LineFlow::move_to_row(int text) {
  auto cell = held_.begin();
  for (; cell != held_.end() && text > 0; ++cell) {
    if (is_space(*cell)) {
      bool keep = row_has_word_ || (first_row_ && row_columns_ < indent_);
      if (keep) row_.push_back(*cell), ++row_columns_;
      --gap_;
      continue;
    }
    row_.push_back(*cell);
    if (!cell->color) {
      ++row_columns_;
      --text, --word_;
      row_has_word_ = true;
    }
  }
  held_.erase(held_.begin(), cell);
}

void LineFlow::break_row(std::vector<Cell> &out) {
  out.insert(out.end(), row_.begin(), row_.end());
  out.push_back(LineEnd);
  row_.assign(static_cast<size_t>(indent_), Space);
  row_columns_ = indent_;
  row_has_word_ = false;
  first_row_ = false;
}

// What is held goes to the row: spaces only as far as they fit.
void LineFlow::flush(std::vector<Cell> &out) {
  if (word_ > 0) place_word(out);
  for (Cell cell : held_) {
    if (!is_space(cell)) {
      row_.push_back(cell);
    } else if (row_columns_ < columns_) {
      row_.push_back(cell);
      ++row_columns_;
    }
  }
  held_.clear();
  gap_ = 0;
  out.insert(out.end(), row_.begin(), row_.end());
  row_.clear();
}

void LineFlow::centre(std::vector<Cell> &out) {
  if (word_ > 0) place_word(out);
  if (!first_row_ || !row_has_word_) return;
  auto text = std::find_if(row_.begin(), row_.end(), [](Cell cell) { return !cell.color; });
  auto spaces = std::find_if(text, row_.end(), [](Cell cell) { return !is_space(cell); });
  int removed = static_cast<int>(spaces - text);
  int width = row_columns_ - removed;
  int pad = std::max(0, (columns_ - width) / 2);
  row_.erase(text, spaces);
  row_.insert(row_.begin(), static_cast<size_t>(pad), Space);
  row_columns_ = pad + width;
}

void LineFlow::drop_line() {
  leading_ = indent_ = 0;
  in_indent_ = first_row_ = true;
  row_has_word_ = false;
  row_columns_ = 0;
  row_.clear();
  held_.clear();
  gap_ = word_ = 0;
}

}  // namespace door
