// SPDX-License-Identifier: MIT
// Reading keys and writing output with the deadline, hang-ups and line ends.
#include "caller_line/connection.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>

#include "host/host_services.h"

namespace door {

namespace {

// Telnet's commands are read in chunks; a plain line a byte at a time, so
// that a key takes no more of a shared input than itself.
constexpr size_t TelnetChunk = 512;

}  // namespace

Connection::Connection(const Line &line)
    : line_(line),
      telnet_(line.telnet ? std::make_unique<Telnet>(
                                *line.telnet, [this](std::string_view bytes) { write_all(bytes); })
                          : nullptr),
      keys_(telnet_.get(), line.door) {
  struct stat info;
  socket_out_ = fstat(line.out, &info) == 0 && S_ISSOCK(info.st_mode);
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
}

ssize_t Connection::read_some(char *bytes, size_t size) {
  for (;;) {
    ssize_t got = read(line_.in, bytes, size);
    if (got > 0) return got;
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    // The end of input, ECONNRESET, EIO: the caller has gone.
    if (line_.door) gone_ = true;
    return -1;
  }
}

void Connection::drop_typeahead() {
  tcflush(line_.in, TCIFLUSH);
  char bytes[TelnetChunk];
  // Bounded, so that a caller who types without end cannot hold the door here.
  for (int reads = 0; reads < 64 && !gone_; ++reads) {
    pollfd ready = {line_.in, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) break;
    ssize_t got = read_some(bytes, sizeof bytes);
    if (got > 0) keys_.drop({bytes, static_cast<size_t>(got)});
  }
  keys_.expect_key();
}

int Connection::read_key() {
  if (line_.door && gone_) return HOST_KEY_GONE;
  char bytes[TelnetChunk];
  size_t chunk = telnet_ ? sizeof bytes : 1;
  // As in write_all: with no deadline, poll only after a read that would block.
  bool may_block = !line_.deadline;
  for (;;) {
    if (!may_block && !wait_for(line_.in, POLLIN)) return HOST_KEY_TIME_UP;
    ssize_t got = read_some(bytes, chunk);
    if (got < 0) return HOST_KEY_GONE;
    may_block = may_block && got > 0;
    if (auto key = keys_.take({bytes, static_cast<size_t>(got)})) return *key;
  }
}

}  // namespace door
