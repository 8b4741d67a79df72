// SPDX-License-Identifier: MIT
// Connecting to the BBS's port, and closing that connection.
#include "door/caller_connection.h"

#include <algorithm>
#include <chrono>

namespace door {

namespace {

using namespace std::chrono_literals;

// A BBS answers on its own machine at once; a port that has not, by then, is
// not listening for the door.
constexpr auto ConnectLimit = 5s;
// A far end that closes the connection this soon after it was made (a BBS
// that took it for another's, a port of another program) has no caller on it.
constexpr auto ClosedAtOnce = 100ms;
// How long what the caller still types is read after the door's last byte.
constexpr auto CloseWait = 200ms;

}  // namespace

bool connect_caller(const LoopbackAddress &address, Line &line, std::string &error) {
  auto by = Clock::now() + ConnectLimit;
  if (line.deadline) by = std::min(by, *line.deadline);
  std::string why;
  LineHandle socket = line_system::connect_to(address, by, why);
  if (socket == NoLine) {
    error = "--connect " + address.shown() + ": " + why;
    return false;
  }
  if (line_system::closed_by_peer(socket, Clock::now() + ClosedAtOnce)) {
    line_system::close_connection(socket, Clock::now());
    error = "--connect " + address.shown() + ": the connection was closed at once";
    return false;
  }
  line.in = line.out = socket;
  line.door = true;
  return true;
}

void close_caller_connection(const Line &line) {
  line_system::close_connection(line.out, Clock::now() + CloseWait);
}

}  // namespace door
