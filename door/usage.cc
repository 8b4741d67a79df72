// SPDX-License-Identifier: MIT
// The text of --help, its options listed from the table.
#include <algorithm>
#include <string>
#include <string_view>

#include "door/options.h"

namespace door {

namespace {

constexpr size_t HelpColumn = 18;  // where an option's help starts
constexpr size_t HelpWidth = 80;   // the longest line

// "-D, --dropfile FILE", "--color[=WHEN]", "--check [FILE]".
std::string synopsis(const OptionRow &row) {
  std::string shown = row.letter ? std::string("-") + row.letter + ", " : "";
  shown += std::string("--") + row.name;
  switch (row.operand) {
    case Operand::None:
      break;
    case Operand::Required:
      shown += std::string(" ") + row.value_name;
      break;
    case Operand::Optional:
    case Operand::Joined:
      shown += std::string("[=") + row.value_name + "]";
      break;
    case Operand::Attached:
      shown += std::string(" [") + row.value_name + "]";
      break;
  }
  return shown;
}

// One entry: the synopsis, then the help wrapped between words from
// HelpColumn on, beside the synopsis when it leaves room.
void add_entry(std::string &text, const std::string &shown, const std::string &help) {
  std::string line = "  " + shown;
  // At least two spaces must separate synopsis and help, so 14 characters is the longest synopsis
  // that shares its line. "-D, --dropfile FILE" has 19 and gets a line of its own.
  if (line.size() + 2 > HelpColumn) {
    text += line + "\n";
    line.clear();
  }
  // The line holds at most 16 characters here, so this only pads and never cuts a synopsis.
  line.resize(HelpColumn, ' ');
  for (size_t start = 0; start < help.size();) {
    // After the last word find gives npos; the minimum turns that into the end of the text, and
    // the loop then stops.
    size_t end = std::min(help.find(' ', start), help.size());
    std::string_view word = std::string_view(help).substr(start, end - start);
    // The first test keeps a word too wide for the column from leaving a blank line before it. A
    // line of 74 still takes a word of 5, making 80, but not one of 6.
    if (line.size() > HelpColumn && line.size() + 1 + word.size() > HelpWidth) {
      text += line + "\n";
      line.assign(HelpColumn, ' ');
    }
    if (line.size() > HelpColumn) line += ' ';
    line += word;
    start = end + 1;
  }
  text += line + "\n";
}

// The row's help with the lists of the drop-file formats written in.
std::string help_of(const OptionRow &row) {
  struct Listed {
    std::string_view mark;
    std::string (*text)();
  };
  static const Listed Lists[] = {
      {"{drop files}", drop_file_names},
      {"{drop formats}", format_names},
      {"{drop file lines}", drop_file_lines},
  };
  std::string help = row.help;
  for (const Listed &list : Lists)
    for (size_t at = help.find(list.mark); at != std::string::npos; at = help.find(list.mark))
      help.replace(at, list.mark.size(), list.text());
  return help;
}

void add_group(std::string &text, Group group) {
  for (const OptionRow &row : option_rows())
    if (row.group == group) add_entry(text, synopsis(row), help_of(row));
}

// --no-utf8, --no-crlf, ...: the flags that can be turned off again.
std::string negations() {
  std::string shown;
  // The result serves as one synopsis, which add_entry never wraps, so each further negatable
  // option widens that line.
  for (const OptionRow &row : option_rows())
    if (row.negatable) shown += (shown.empty() ? "--no-" : ", --no-") + std::string(row.name);
  return shown;
}

// The tools' lines: "--check|--list [FILE]..." for those whose FILEs may be
// left out, then one line for each that requires one.
std::string tool_usage(const std::string &program) {
  std::string optional_files;
  std::string lines;
  for (const ToolRow &row : ToolRows) {
    std::string option = std::string("--") + row.name;
    if (row.file_required)
      lines += "       " + program + " " + option + " FILE...\n";
    else
      optional_files += (optional_files.empty() ? "" : "|") + option;
  }
  if (!optional_files.empty())
    lines = "       " + program + " " + optional_files + " [FILE]...\n" + lines;
  return lines;
}

}  // namespace

std::string usage(const std::string &program) {
  std::string text = "Usage: " + program + " [OPTION]... [LABEL [PATH]]\n" + tool_usage(program) +
                     "Show a random quote from a quote file, then wait for a key.\n"
                     "\n"
                     "LABEL is the plug-in's label (default ORVA); PATH is the quote file (at "
                     "most 79\ncharacters; default QUOTES.DAT in the home folder).\n\n";
  add_group(text, Group::Run);
  text += "\nAs a BBS door:\n";
  add_group(text, Group::Door);
  text += "\n";
  add_entry(text, negations(), "turn that option off again, where it was given before");
  add_group(text, Group::About);
  text +=
      "\n"
      "On a terminal any key ends the wait; otherwise one byte of standard input, or\n"
      "its end, does. The exit status is the plug-in's (0), also after a hang-up or\n"
      "when the time is up; 1 when the module cannot be loaded or misbehaves, or the\n"
      "drop file cannot be used; 2 for a bad option.\n";
  return text;
}

}  // namespace door
