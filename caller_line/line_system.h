// SPDX-License-Identifier: MIT
// What the caller's connection asks of the operating system, with one
// implementation for POSIX systems and one for Windows.
#ifndef CALLER_LINE_LINE_SYSTEM_H
#define CALLER_LINE_LINE_SYSTEM_H

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "caller_line/loopback_address.h"
#include "common/line_handle.h"

namespace door {

using Clock = std::chrono::steady_clock;

// The standard input's and output's handles.
LineHandle standard_input();
LineHandle standard_output();

namespace line_system {

// The standard streams carry bytes as they are: no LF turned into CR LF.
void use_binary_standard_streams();

// The caller's line that a drop file names, made the program's own where
// the system wants it so: on Windows an inherited socket is duplicated for
// this process (WSADuplicateSocketW, WSASocketW), which a Winsock may need
// before it serves the socket (wine's does); otherwise the handle itself.
LineHandle own_line(LineHandle handle);
// Why the handle cannot be a caller's line ("is not open", "is a listening
// socket", ...), or empty when it can: a connected socket, a terminal, a pipe
// or another character device.
std::string why_not_a_line(LineHandle handle);
bool is_socket(LineHandle handle);
bool is_terminal(LineHandle handle);
// A terminal whose settings already turn LF into CR LF.
bool ends_lines_itself(LineHandle handle);
// A terminal's width as the system knows it (TIOCGWINSZ, which a BBS that
// runs its doors on a pseudo-terminal sets to its caller's; a console's
// window), when it knows one.
std::optional<int> terminal_columns(LineHandle handle);

enum class Wait {
  Ready,   // a read or a write will not wait
  TimeUp,  // the deadline passed first
  Failed,  // the wait itself failed: the read or the write says why
};
// Waits until the handle can be read, or written, or the deadline passes;
// with no deadline, as long as it takes.
Wait wait_until_readable(LineHandle handle, std::optional<Clock::time_point> deadline);
Wait wait_until_writable(LineHandle handle, std::optional<Clock::time_point> deadline);
// Whether a read would not wait now.
bool readable_now(LineHandle handle);

// What came in: the number of bytes; 0 when the read was interrupted or
// would wait; -1 at the end of input or when the line is broken. With peek,
// a socket keeps the bytes for a later read.
std::ptrdiff_t read_some(LineHandle handle, char *bytes, std::size_t size, bool peek);
// The next byte on the socket, looked at and left there, if one is there now.
bool peek_byte_now(LineHandle socket, char &byte);
// Takes this many bytes, already looked at, from the socket.
void take(LineHandle socket, std::size_t size);
// Writes some of bytes, on a socket without waiting: the number written; 0
// when the write was interrupted or would wait; -1 with error (an errno)
// set when the caller has gone. A line that cannot tell ahead when it takes
// more may wait here, until the deadline at most, and gives -1 with error
// left 0 when the deadline passed before it took any.
std::ptrdiff_t write_some(LineHandle handle, bool socket, std::string_view bytes,
                          std::optional<Clock::time_point> deadline, int &error);
// Drops what a terminal holds of the caller's typing.
void drop_terminal_input(LineHandle handle);

// Connects to the address without waiting past by: the connected socket, or
// NoLine with the reason in error ("Connection refused").
LineHandle connect_to(const LoopbackAddress &address, Clock::time_point by, std::string &error);
// Whether the far end has closed or reset the connection, waiting until by
// at most for it to say: a byte sent first means it has not.
bool closed_by_peer(LineHandle socket, Clock::time_point by);
// Ends a connection that this program made: its side shut for writing, so
// that all it sent arrives, then what the far end still sends read and
// dropped until it closes its side or by passes, and the socket closed. A
// socket closed with bytes unread would be reset, and the far end could lose
// the last of what was sent.
void close_connection(LineHandle socket, Clock::time_point by);

}  // namespace line_system

}  // namespace door

#endif
