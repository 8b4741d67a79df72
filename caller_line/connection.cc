// SPDX-License-Identifier: MIT
// Reading keys and writing output with the deadline, hang-ups and line ends.
#include "caller_line/connection.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>

#include "host/host_services.h"

namespace door {

namespace {

using namespace std::chrono_literals;

// CR, LF and NUL this soon after the prompt's last byte went out are the
// Enter that chose the door, which a relay (a BBS copying between a socket
// and a pty) can deliver late: no key. Any other byte is one.
constexpr auto EnterGuard = 300ms;
// How long the tail of a CR (LF or NUL) is waited for on a socket, so that
// it is taken with the key and not left for the BBS.
constexpr auto TailWait = 200ms;
// What is looked at, or dropped, at a time.
constexpr size_t Chunk = 512;

}  // namespace

std::string why_not_a_line(int fd) {
  struct stat info;
  if (fcntl(fd, F_GETFD) < 0 || fstat(fd, &info) != 0) return "is not open";
  if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) return "";
  if (S_ISREG(info.st_mode)) return "is a regular file";
  if (S_ISDIR(info.st_mode)) return "is a folder";
  if (!S_ISSOCK(info.st_mode)) return "is no socket, terminal, pipe or character device";
  int listening = 0;
  socklen_t size = sizeof listening;
  if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening)
    return "is a listening socket";
  sockaddr_storage peer;
  size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) != 0)
    return "is a socket that is not connected";
  return "";
}

Connection::Connection(const Line &line)
    : line_(line),
      telnet_(line.telnet ? std::make_unique<Telnet>(
                                *line.telnet, [this](std::string_view bytes) { write_all(bytes); })
                          : nullptr),
      keys_(telnet_.get(), line.door) {
  struct stat info;
  socket_out_ = fstat(line.out, &info) == 0 && S_ISSOCK(info.st_mode);
  socket_in_ = fstat(line.in, &info) == 0 && S_ISSOCK(info.st_mode);
  if (line.telnet == Telnet::Mode::Serve) telnet_->start();
}

int Connection::wait_ms() const {
  if (!line_.deadline) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*line_.deadline - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

// True once fd is ready; false when the deadline passed first.
bool Connection::wait_for(int fd, short events) {
  for (;;) {
    pollfd ready = {fd, events, 0};
    int wait = wait_ms();
    int got = poll(&ready, 1, wait);
    if (got > 0) return true;
    if (got == 0 && wait >= 0) return false;
    if (got < 0 && errno != EINTR && errno != EAGAIN) return true;  // let the read or write say why
  }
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

// With no deadline a write may wait as long as it takes, so poll only once a
// non-blocking descriptor has said it would block; with one, poll first.
void Connection::write_all(std::string_view bytes) {
  bool may_block = !line_.deadline;
  while (!gone_ && !bytes.empty()) {
    if (!may_block && !wait_for(line_.out, POLLOUT)) {
      gone_ = true;  // the caller took nothing until the time was up
      return;
    }
    // On a socket, a blocking descriptor must not block past the deadline.
    ssize_t wrote = socket_out_
                        ? ::send(line_.out, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                        : write(line_.out, bytes.data(), bytes.size());
    if (wrote > 0)
      bytes.remove_prefix(static_cast<size_t>(wrote));
    else if (wrote == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      gone_ = true;  // EPIPE, ECONNRESET, EIO: the caller has gone
      write_error_ = wrote < 0 ? errno : EIO;
    }
    may_block = may_block && wrote > 0;
  }
  sent_at_ = Clock::now();
}

ssize_t Connection::read_some(char *bytes, size_t size, bool peek) {
  for (;;) {
    ssize_t got = peek ? recv(line_.in, bytes, size, MSG_PEEK) : read(line_.in, bytes, size);
    if (got > 0) return got;
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    // The end of input, ECONNRESET, EIO: the caller has gone.
    if (line_.door) gone_ = true;
    return -1;
  }
}

void Connection::take(size_t size) {
  char bytes[Chunk];
  while (size > 0) {
    ssize_t got = recv(line_.in, bytes, std::min(size, sizeof bytes), MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EINTR)) return;  // what was looked at is there to take
    if (got > 0) size -= static_cast<size_t>(got);
  }
}

void Connection::drop_typeahead() {
  tcflush(line_.in, TCIFLUSH);
  char bytes[Chunk];
  // Bounded, so that a caller who types without end cannot hold the door here.
  for (int reads = 0; reads < 64 && !gone_; ++reads) {
    pollfd ready = {line_.in, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) break;
    ssize_t got = read_some(bytes, sizeof bytes, false);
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
  // As in write_all: with no deadline, poll only after a read that would block.
  bool may_block = !line_.deadline;
  for (;;) {
    if (!may_block && !wait_for(line_.in, POLLIN)) return HOST_KEY_TIME_UP;
    ssize_t got = read_some(bytes, socket_in_ ? sizeof bytes : 1, socket_in_);
    if (got < 0) return HOST_KEY_GONE;
    may_block = may_block && got > 0;
    bool guarded = guard_ends && Clock::now() < *guard_ends;
    size_t used = 0;
    auto key = keys_.take({bytes, static_cast<size_t>(got)}, guarded, used);
    if (socket_in_) take(used);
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
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    pollfd ready = {line_.in, POLLIN, 0};
    int got = left > 0 ? poll(&ready, 1, static_cast<int>(left)) : 0;
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    char byte;
    if (recv(line_.in, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 1) return;
    if (byte != '\n' && byte != '\0') return;
    take(1);
    keys_.drop({&byte, 1});
    return;
  }
}

}  // namespace door
