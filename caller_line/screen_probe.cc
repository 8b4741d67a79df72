// SPDX-License-Identifier: MIT
// The probe of the caller's screen: three cursor position requests around
// "ä" (C3 A4) and a move to the right margin, saved and restored around.
#include "caller_line/screen_probe.h"

#include <vector>

#include "caller_line/position_report.h"

namespace door {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view Probe = "\x1b[s\x1b[6n\xc3\xa4\x1b[6n\x1b[999C\x1b[6n";
constexpr std::string_view Erase = "\x1b[u\x1b[K";
constexpr size_t Requests = 3;
// An ANSI terminal answers within a round trip.
constexpr auto ProbeBound = 1s;
constexpr auto TelnetBound = 500ms;

struct Position {
  int row;
  int column;
};

}  // namespace

CallerScreen find_caller_screen(Connection &connection, bool probe) {
  const Telnet *telnet = connection.telnet();
  bool ask_size = telnet && connection.line().ask_size;
  auto until = Clock::now() + (probe ? ProbeBound : TelnetBound);
  if (probe) {
    connection.send(Probe);
    connection.swallow_reports();
  }
  std::vector<Position> reports;
  ReportScanner scanner;
  auto done = [&] {
    return probe ? reports.size() >= Requests : !ask_size || telnet->size_answered();
  };
  std::string data;
  while (!done() && connection.read_data(until, data)) {
    for (char c : data) {
      ReportScanner::Step step = scanner.take(c);
      if (step == ReportScanner::Step::Junk) step = scanner.take(c);
      if (step == ReportScanner::Step::Report && reports.size() < Requests)
        reports.push_back({scanner.row(), scanner.column()});
    }
    data.clear();
  }
  CallerScreen found;
  if (probe) found.erase = Erase;
  if (reports.size() >= 2 && reports[0].row == reports[1].row) {
    int moved = reports[1].column - reports[0].column;
    if (moved == 1) found.charset = Charset::Utf8;
    if (moved > 1) found.charset = Charset::Cp437;
  }
  if (!found.charset && telnet && !telnet->terminal_type().empty())
    found.charset = charset_of_terminal(telnet->terminal_type());
  // The BBS world's own, for a terminal that did not say.
  if (probe && !found.charset) found.charset = Charset::Cp437;
  if (reports.size() >= Requests)
    found.columns = reports[2].column;
  else if (telnet)
    found.columns = telnet->columns();
  return found;
}

}  // namespace door
