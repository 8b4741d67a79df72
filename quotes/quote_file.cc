// Reads the quote file twice: once to count its quotes, once to collect the
// chosen one. Quotes are runs of text lines between lines holding a single
// "*"; empty lines are ignored everywhere.
#include "quotes/quote_file.h"

#include "host/host_calls.h"

char QuoteBuffer[QuoteBufferSize];

namespace {

// Cuts the line at its first line feed, then at its first carriage return.
void strip_line_end(char *line) {
  if (const char *end = find_char(line, '\n')) line[end - line] = '\0';
  if (const char *end = find_char(line, '\r')) line[end - line] = '\0';
}

// 1 for spaces, one "*" and spaces, nothing else; only character 32 is a space.
int is_separator_line(const char *line) {
  while (*line == ' ') ++line;
  if (*line != '*') return 0;
  ++line;
  while (*line == ' ') ++line;
  return *line == '\0';
}

// Appends a text line after a single space, when the result leaves room for
// the NUL; a line that does not fit is left out whole. Held is the length of
// QuoteBuffer, kept here so that the buffer is not measured again per line.
void append_line(const char *line, size_t &held) {
  size_t length = string_length(line);
  if (held + length + 2 >= QuoteBufferSize) return;
  if (held != 0) {
    copy_string(QuoteBuffer + held, " ");
    ++held;
  }
  copy_string(QuoteBuffer + held, line);
  held += length;
}

// Counts the quotes from the current position to the end of the file. The
// count is as wide as any file can need.
long long count_quotes(char *line, host_file *file) {
  long long count = 0;
  bool in_quote = false;
  while (read_line(line, LineBufferSize, file)) {
    strip_line_end(line);
    if (is_separator_line(line)) {
      if (in_quote) ++count;
      in_quote = false;
    } else if (line[0] != '\0') {
      in_quote = true;
    }
  }
  return in_quote ? count + 1 : count;
}

// Collects quote number chosen (from 0) into QuoteBuffer. Stops early only on
// the separator after it; at the end of the file the last quote is held.
void collect_quote(char *line, host_file *file, long long chosen) {
  long long index = 0;
  bool in_quote = false;
  size_t held = 0;
  QuoteBuffer[0] = '\0';
  while (read_line(line, LineBufferSize, file)) {
    strip_line_end(line);
    if (is_separator_line(line)) {
      if (in_quote && index == chosen) return;
      if (in_quote) ++index;
      in_quote = false;
      QuoteBuffer[0] = '\0';
      held = 0;
    } else if (line[0] != '\0') {
      append_line(line, held);
      in_quote = true;
    }
  }
}

}  // namespace

int load_random_quote(const char *path) {
  char LineBuffer[LineBufferSize];
  host_file *file = open_file(path, "rt");
  if (!file) return 0;

  long long count = count_quotes(LineBuffer, file);
  if (count == 0) {
    close_file(file);
    return 0;
  }

  seed_random(static_cast<uint16_t>(current_time(nullptr)));
  long long chosen = next_random() % count;
  if (chosen < 0) chosen += count;  // a faulty host must still not pick outside the file

  rewind_file(file);
  collect_quote(LineBuffer, file, chosen);
  close_file(file);
  return QuoteBuffer[0] != '\0';
}
