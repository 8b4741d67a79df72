// SPDX-License-Identifier: MIT
// The caller on a connection that the door makes itself (--connect), for a
// BBS that listens on a port of its own and waits for its door there.
#ifndef DOOR_CALLER_CONNECTION_H
#define DOOR_CALLER_CONNECTION_H

#include <string>

#include "caller_line/connection.h"
#include "caller_line/loopback_address.h"

namespace door {

// Connects to the address, within 5 seconds and the line's deadline, and
// makes the connection the caller's line, both ways. False with one line in
// error when the port refuses, does not answer in time, or the far end
// closes the connection at once.
bool connect_caller(const LoopbackAddress &address, Line &line, std::string &error);

// Closes the door's own connection cleanly: the one connect_caller made, or
// the one it serves with --telnet. All that was sent arrives, and what the
// caller still types is read and dropped for a short while, never left to
// reset the connection. Never for a line that a BBS handed down.
void close_caller_connection(const Line &line);

}  // namespace door

#endif
