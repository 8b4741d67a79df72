// Reading keys and writing output with the deadline, hang-ups and line ends.
#include "door/connection.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>

#include "host/host_services.h"

namespace door {

Connection::Connection(const Line &line) : line_(line) {
  struct stat info;
  socket_out_ = fstat(line.out, &info) == 0 && S_ISSOCK(info.st_mode);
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
  if (!line_.crlf) return write_all(bytes);
  std::string ended;
  ended.reserve(bytes.size() + bytes.size() / 32);
  for (char c : bytes) {
    if (c == '\n') ended += '\r';
    ended += c;
  }
  write_all(ended);
}

void Connection::write_all(std::string_view bytes) {
  while (!gone_ && !bytes.empty()) {
    if (!wait_for(line_.out, POLLOUT)) {
      gone_ = true;  // the caller took nothing until the time was up
      return;
    }
    // On a socket, a blocking descriptor must not block past the deadline.
    ssize_t wrote = socket_out_
                        ? ::send(line_.out, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                        : write(line_.out, bytes.data(), bytes.size());
    if (wrote > 0)
      bytes.remove_prefix(static_cast<size_t>(wrote));
    else if (wrote == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
      gone_ = true;  // EPIPE, ECONNRESET, EIO: the caller has gone
  }
}

void Connection::drop_typeahead() {
  tcflush(line_.in, TCIFLUSH);
  char buffer[4096];
  // Bounded, so that a caller who types without end cannot hold the door here.
  for (int reads = 0; reads < 64; ++reads) {
    pollfd ready = {line_.in, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) break;
    ssize_t got = read(line_.in, buffer, sizeof buffer);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      gone_ = true;
      break;
    }
  }
  enter_tail_possible_ = true;
}

int Connection::read_key() {
  if (line_.door && gone_) return HOST_KEY_GONE;
  for (;;) {
    if (!wait_for(line_.in, POLLIN)) return HOST_KEY_TIME_UP;
    unsigned char key;
    ssize_t got = read(line_.in, &key, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (got <= 0) {
      if (line_.door) gone_ = true;
      return HOST_KEY_GONE;
    }
    bool enter_tail = enter_tail_possible_ && (key == '\n' || key == '\0');
    enter_tail_possible_ = false;
    if (line_.door && enter_tail) continue;
    return key;
  }
}

}  // namespace door
