// SPDX-License-Identifier: MIT
// Telnet terminal types and the character set each shows. A type matches a
// row when it is the row's name, or begins with it and a '-' or a '.'
// (xterm-256color, screen.xterm-256color), in any case.
#include <cctype>
#include <iterator>

#include "caller_line/charset.h"

namespace door {

namespace {

struct TerminalType {
  const char *name;
  Charset charset;
};

constexpr TerminalType Types[] = {
    // The BBS world's terminal programs: code page 437.
    {"ansi", Charset::Cp437},
    {"ansi-bbs", Charset::Cp437},
    {"pcansi", Charset::Cp437},
    {"syncterm", Charset::Cp437},
    {"cp437", Charset::Cp437},
    // Unix terminals, terminal multiplexers and their kin: UTF-8.
    {"xterm", Charset::Utf8},
    {"linux", Charset::Utf8},
    {"screen", Charset::Utf8},
    {"tmux", Charset::Utf8},
    {"rxvt", Charset::Utf8},
    {"putty", Charset::Utf8},
    {"konsole", Charset::Utf8},
    {"gnome", Charset::Utf8},
    {"vte", Charset::Utf8},
    {"alacritty", Charset::Utf8},
    {"kitty", Charset::Utf8},
    {"foot", Charset::Utf8},
    {"wezterm", Charset::Utf8},
    {"st", Charset::Utf8},
};

bool matches(std::string_view type, std::string_view name) {
  if (type.size() < name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(type[i])) != name[i]) return false;
  return type.size() == name.size() || type[name.size()] == '-' || type[name.size()] == '.';
}

}  // namespace

Charset charset_of_terminal(std::string_view type) {
  // The longest name that matches: ansi-bbs before ansi.
  const TerminalType *best = nullptr;
  for (const TerminalType &row : Types)
    if (matches(type, row.name) &&
        (!best || std::string_view(row.name).size() > std::string_view(best->name).size()))
      best = &row;
  return best ? best->charset : Charset::Cp437;
}

}  // namespace door
