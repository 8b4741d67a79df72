// SPDX-License-Identifier: MIT
// Reading keys and writing output with the deadline, hang-ups and line ends.
#include "caller_line/connection.h"

#include "host/host_services.h"

namespace door {

namespace {

using namespace std::chrono_literals;
using line_system::Wait;

// CR, LF and NUL this soon after the prompt's last byte went out are the
// Enter that chose the door, which a relay (a BBS copying between a socket
// and a pty) can deliver late: no key. Any other byte is one.
constexpr auto EnterGuard = 300ms;
// How long the tail of a CR (LF or NUL) is waited for on a socket, so that
// it is taken with the key and not left for the BBS.
constexpr auto TailWait = 200ms;
// An ESC is the key when nothing follows it this soon; what follows a
// key's ESC comes with it, at the speed of the line.
constexpr auto LoneEscape = 50ms;
// What is looked at, or dropped, at a time.
constexpr size_t Chunk = 512;

}  // namespace

Connection::Connection(const Line &line)
    : line_(line),
      telnet_(line.telnet ? std::make_unique<Telnet>(
                                *line.telnet, [this](std::string_view bytes) { write_all(bytes); })
                          : nullptr),
      keys_(telnet_.get(), line.door) {
  socket_out_ = line_system::is_socket(line.out);
  socket_in_ = line_system::is_socket(line.in);
  if (line.telnet == Telnet::Mode::Serve) telnet_->start(line.ask_type, line.ask_size);
}

void Connection::send(std::string_view bytes) {
  if (gone_ || bytes.empty()) return;
  std::string ended;
  if (line_.crlf) {
    ended.reserve(bytes.size() + bytes.size() / 32);
    for (char c : bytes) {
      if (c == '\n') ended += '\r';
      ended += c;
    }
    bytes = ended;
  }
  if (telnet_)
    telnet_->send(bytes);
  else
    write_all(bytes);
}

// With no deadline a write may wait as long as it takes, so wait for the line
// only once a write has said it would block; with one, wait first.
void Connection::write_all(std::string_view bytes) {
  bool may_block = !line_.deadline;
  while (!gone_ && !bytes.empty()) {
    if (!may_block && line_system::wait_until_writable(line_.out, line_.deadline) == Wait::TimeUp) {
      gone_ = true;  // the caller took nothing until the time was up
      return;
    }
    int error = 0;
    std::ptrdiff_t wrote =
        line_system::write_some(line_.out, socket_out_, bytes, line_.deadline, error);
    if (wrote > 0) {
      bytes.remove_prefix(static_cast<size_t>(wrote));
    } else if (wrote < 0) {
      gone_ = true;
      write_error_ = error;
    }
    may_block = may_block && wrote > 0;
  }
  sent_at_ = Clock::now();
}

std::ptrdiff_t Connection::read_some(char *bytes, size_t size, bool peek) {
  std::ptrdiff_t got = line_system::read_some(line_.in, bytes, size, peek);
  // The end of input or a broken line: the caller has gone.
  if (got < 0 && line_.door) gone_ = true;
  return got;
}

bool Connection::read_data(Clock::time_point until, std::string &data) {
  if (line_.deadline) until = std::min(until, *line_.deadline);
  if (gone_ || line_system::wait_until_readable(line_.in, until) != Wait::Ready) return false;
  char bytes[Chunk];
  std::ptrdiff_t got = read_some(bytes, sizeof bytes, false);
  if (got < 0) {
    gone_ = true;
    return false;
  }
  if (telnet_)
    telnet_->receive({bytes, static_cast<size_t>(got)}, data);
  else
    data.append(bytes, static_cast<size_t>(got));
  return true;
}

void Connection::drop_typeahead() {
  line_system::drop_terminal_input(line_.in);
  char bytes[Chunk];
  // Bounded, so that a caller who types without end cannot hold the door here.
  for (int reads = 0; reads < 64 && !gone_; ++reads) {
    if (!line_system::readable_now(line_.in)) break;
    std::ptrdiff_t got = read_some(bytes, sizeof bytes, false);
    if (got > 0) keys_.drop({bytes, static_cast<size_t>(got)});
  }
  keys_.expect_key();
}

// On a socket the key is looked at before it is taken, and only it is
// taken, with its telnet framing: what follows is the BBS's. Elsewhere it is
// read a byte at a time.
int Connection::read_key() {
  if (line_.door && gone_) return HOST_KEY_GONE;
  std::optional<Clock::time_point> guard_ends;
  if (line_.door) guard_ends = sent_at_ + EnterGuard;
  char bytes[Chunk];
  // As in write_all: with no deadline, wait only after a read that would block.
  bool may_block = !line_.deadline;
  for (;;) {
    if (keys_.escape_held()) {
      auto alone = Clock::now() + LoneEscape;
      bool sooner = line_.deadline && *line_.deadline <= alone;
      if (line_system::wait_until_readable(line_.in, sooner ? line_.deadline : alone) ==
          Wait::TimeUp)
        return sooner ? HOST_KEY_TIME_UP : keys_.held_escape();
    } else if (!may_block &&
               line_system::wait_until_readable(line_.in, line_.deadline) == Wait::TimeUp) {
      return HOST_KEY_TIME_UP;
    }
    std::ptrdiff_t got = read_some(bytes, socket_in_ ? sizeof bytes : 1, socket_in_);
    if (got < 0) return HOST_KEY_GONE;
    may_block = may_block && got > 0;
    bool guarded = guard_ends && Clock::now() < *guard_ends;
    size_t used = 0;
    auto key = keys_.take({bytes, static_cast<size_t>(got)}, guarded, used);
    if (socket_in_) line_system::take(line_.in, used);
    if (!key) continue;
    if (socket_in_ && line_.door && *key == '\r') take_tail();
    return *key;
  }
}

// The LF or NUL of a CR that ended the wait, if it comes soon; any other
// byte stays on the socket.
void Connection::take_tail() {
  auto until = Clock::now() + TailWait;
  if (line_.deadline) until = std::min(until, *line_.deadline);
  if (Clock::now() >= until || line_system::wait_until_readable(line_.in, until) != Wait::Ready)
    return;
  char byte;
  if (!line_system::peek_byte_now(line_.in, byte) || (byte != '\n' && byte != '\0')) return;
  line_system::take(line_.in, 1);
  keys_.drop({&byte, 1});
}

}  // namespace door
