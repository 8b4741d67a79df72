// SPDX-License-Identifier: MIT
// Output to the caller or a file, buffered until the plug-in waits for a key, so that
// a quote goes out in one write.
#include "caller_line/screen.h"

#include <string_view>

#include "common/ansi.h"

namespace door {

namespace {

// What a module may show before its whole lines are sent without waiting for
// its key wait: many times the largest quote, its colours and its UTF-8
// included, so that a lawful quote still goes out in one write, and little
// enough that a module that shows text without end holds no more than this.
constexpr size_t PendingBound = 16 * 1024;

}  // namespace

Screen::Screen(Output &output, bool color, const std::array<std::string, 128> *high_bytes,
               int columns)
    : output_(output), color_(color) {
  show_as(high_bytes, columns);
}

void Screen::show_as(const std::array<std::string, 128> *high_bytes, int columns) {
  high_bytes_ = high_bytes;
  flow_.reset();
  if (columns > 0 && columns < FullWidth) flow_.emplace(columns);
}

void Screen::put(unsigned char c) {
  if (!flow_) return add({false, c});
  flow_->put({false, c}, flowed_);
  add_flowed();
}

void Screen::put(const char *text) {
  while (*text) put(static_cast<unsigned char>(*text++));
}

void Screen::set_color(uint8_t color) {
  if (!color_) return;
  colored_ = true;
  if (!flow_) return add({true, color});
  flow_->put({true, color}, flowed_);
  add_flowed();
}

void Screen::add(Cell cell) {
  if (cell.color)
    pending_ += ansi_color(cell.value);
  else if (high_bytes_ && cell.value >= 128)
    pending_ += (*high_bytes_)[cell.value - 128];
  else
    pending_ += static_cast<char>(cell.value);
  if (pending_.size() > PendingBound) send_whole_lines();
}

void Screen::add_flowed() {
  for (Cell cell : flowed_) add(cell);
  flowed_.clear();
}

// Up to the last line end, so that the line being written can still be taken
// back; a line longer than the bound goes out as far as it is written.
void Screen::send_whole_lines() {
  size_t line_end = pending_.rfind('\n');
  size_t sent = line_end == std::string::npos ? pending_.size() : line_end + 1;
  output_.send(std::string_view(pending_).substr(0, sent));
  pending_.erase(0, sent);
}

void Screen::flush() {
  if (flow_) {
    flow_->flush(flowed_);
    add_flowed();
  }
  output_.send(pending_);
  pending_.clear();
}

void Screen::centre_line() {
  if (!flow_) return;
  flow_->centre(flowed_);
  add_flowed();
}

void Screen::take_back_line() {
  if (flow_) flow_->drop_line();
  size_t line_end = pending_.rfind('\n');
  pending_.erase(line_end == std::string::npos ? 0 : line_end + 1);
}

void Screen::finish() {
  if (flow_) {
    flow_->flush(flowed_);
    add_flowed();
  }
  if (colored_) pending_ += AnsiReset;
  flush();
}

}  // namespace door
