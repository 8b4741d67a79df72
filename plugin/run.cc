// SPDX-License-Identifier: MIT
// The run of the plug-in: label, path, quote, prompt.
#include "plugin/run.h"

#include "display/show_quote.h"
#include "host/contract_values.h"
#include "host/host_calls.h"
#include "quotes/random_quote.h"

namespace {

constexpr uint8_t BracketColor = 7;  // light grey
constexpr uint8_t PromptColor = 4;   // red

// Copies the label, cut to the 13 characters that fit.
void settle_label(char *label, const char *source) {
  if (string_length(source) < LabelSize) {
    copy_string(label, source);
    return;
  }
  for (int i = 0; i < LabelSize - 1; ++i) label[i] = source[i];
  label[LabelSize - 1] = '\0';
}

// Leaves the quote file's path in path and returns true, or returns false for
// a path too long for it: a path cut short could name another file.
bool settle_path(char *path, int argc, const char *const *argv) {
  if (argc > 2) {
    if (string_length(argv[2]) >= PathSize) return false;
    copy_string(path, argv[2]);
    return true;
  }
  const char *directory = bbs_plugin_header.variables.host_directory;
  size_t length = string_length(directory);
  bool separator = length != 0 && directory[length - 1] != '\\';
  if (length + separator + string_length(DefaultFileName) >= PathSize) return false;
  copy_string(path, directory);
  if (separator) append_string(path, "\\");
  append_string(path, DefaultFileName);
  return true;
}

// A line of 31 spaces and the 17 characters of the prompt centres it on an
// 80-column screen; the colour stays light grey afterwards.
void prompt_for_key() {
  put_char('\n');
  print_spaces(31);
  set_color(BracketColor);
  put_string("[ ");
  set_color(PromptColor);
  put_string("PRESS ANY KEY");
  set_color(BracketColor);
  put_string(" ]");
  wait_key();
  put_string("\n");
}

}  // namespace

int run(int argc, const char *const *argv) {
  char Label[LabelSize];
  char Path[PathSize];
  settle_label(Label, argc > 1 ? argv[1] : DefaultLabel);
  bool have_path = settle_path(Path, argc, argv);
  report_label(LabelReportNumber, Label);
  if (have_path && load_random_quote(Path)) show_quote();
  prompt_for_key();
  return 0;
}
