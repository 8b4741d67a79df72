// SPDX-License-Identifier: MIT
// What a door run would take from its drop file, in words.
#include "door/drop_file_report.h"

#include <cstdio>
#include <string>

#include "caller_line/line_system.h"
#include "caller_line/telnet.h"
#include "common/diagnostics.h"
#include "common/platform.h"
#include "runtime/runtime.h"

namespace door {

namespace {

std::string caller_line(const Options &options, const DropFile &drop) {
  if (options.connect)
    return "the connection to " + options.connect->shown() + " (--connect)" +
           (drop.format == DropFormat::Door32 ? "; line 2 is not read" : "");
  if (!drop.descriptor) return "the standard streams";
  std::string kind = !drop.telnet                            ? "a serial line (comm type 1)"
                     : options.telnet_raw                    ? "a raw socket (comm type 2)"
                     : options.telnet == Telnet::Mode::Serve ? "a telnet socket, served"
                                                             : "a telnet socket (comm type 2)";
  // Only the BBS hands the descriptor down: a check run has it open by chance.
  LineHandle handle = line_system::own_line(*drop.descriptor);
  std::string why = line_system::why_not_a_line(handle);
  return std::string(LineHandleWord) + " " + std::to_string(*drop.descriptor) + ", " + kind +
         (why.empty() ? ", open now" : ", which here " + why + ": the BBS must hand it down open");
}

std::string colours(const Options &options, const DropFile &drop) {
  if (options.color) return "as --color says";
  return drop.ansi ? "yes (an ANSI caller)" : "none (a plain ASCII caller)";
}

}  // namespace

int report_drop_file(const Options &options) {
  DropFile drop;
  std::string error;
  if (!read_drop_file(options.drop_file, options.drop_format, drop, error,
                      !options.connect.has_value())) {
    diagnose(error);
    return 2;
  }
  std::string seconds =
      drop.seconds_left ? std::to_string(*drop.seconds_left) + " seconds" : "unknown";
  // A drop file's names may hold any byte: none reaches the terminal as a control.
  std::string report =
      "the drop file " + runtime::printable(options.drop_file) + ": " + format_name(drop.format) +
      "\n  the caller's line: " + caller_line(options, drop) +
      "\n  colours: " + colours(options, drop) + "\n  time left: " + seconds +
      "\n  node: " + (drop.node.empty() ? "unknown" : runtime::printable(drop.node)) +
      "\n  user: " + (drop.user.empty() ? "unknown" : runtime::printable(drop.user)) + "\n";
  std::fputs(report.c_str(), stdout);
  return 0;
}

}  // namespace door
