// SPDX-License-Identifier: MIT
// The caller's line on a POSIX system: descriptors, poll, and termios for a terminal.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "caller_line/line_system.h"

namespace door {

namespace {

// Classifies, waits on, reads and writes the descriptors of the caller's line, and makes and ends
// loopback connections. Timed waits go through wait_for, which repeats poll with what is left
// until a fixed deadline. read_some and write_some each make one system call and give 0 when it is
// to be tried again, so their user waits first and loops. Nothing is kept between calls: errno is
// turned into a result before another call can change it.
int fd_of(LineHandle handle) { return static_cast<int>(handle); }

// Milliseconds to the deadline for poll: -1 for none, 0 once it has passed.
int wait_ms(std::optional<Clock::time_point> deadline) {
  if (!deadline) return -1;
  // Rounded up: with 0.4 ms left poll gets 1, where rounding down would give 0 and report the time
  // as up too early.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

line_system::Wait wait_for(LineHandle handle, short events,
                           std::optional<Clock::time_point> deadline) {
  for (;;) {
    pollfd ready = {fd_of(handle), events, 0};
    // Worked out anew on each pass, so that a poll cut short by a signal waits only for the rest,
    // not the whole time again.
    int wait = wait_ms(deadline);
    int got = poll(&ready, 1, wait);
    // A hang-up or an error on the descriptor also counts as ready, whatever events asks for; the
    // read or write that follows finds out which it is.
    if (got > 0) return line_system::Wait::Ready;
    if (got == 0 && wait >= 0) return line_system::Wait::TimeUp;
    if (got < 0 && errno != EINTR && errno != EAGAIN) return line_system::Wait::Failed;
  }
}

}  // namespace

LineHandle standard_input() { return STDIN_FILENO; }
LineHandle standard_output() { return STDOUT_FILENO; }

namespace line_system {

// A POSIX system's streams are binary already.
void use_binary_standard_streams() {}

// A descriptor serves as it was inherited.
LineHandle own_line(LineHandle handle) { return handle; }

std::string why_not_a_line(LineHandle handle) {
  int fd = fd_of(handle);
  struct stat info;
  if (fcntl(fd, F_GETFD) < 0 || fstat(fd, &info) != 0) return "is not open";
  if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) return "";
  if (S_ISREG(info.st_mode)) return "is a regular file";
  if (S_ISDIR(info.st_mode)) return "is a folder";
  if (!S_ISSOCK(info.st_mode)) return "is no socket, terminal, pipe or character device";
  int listening = 0;
  socklen_t size = sizeof listening;
  // Asked before the peer's name, which a listening socket lacks too: it would otherwise be called
  // not connected.
  if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening)
    return "is a listening socket";
  sockaddr_storage peer;
  // getsockopt has overwritten size with the length of its own answer, so it is set again for the
  // larger address.
  size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) != 0)
    return "is a socket that is not connected";
  return "";
}

bool is_socket(LineHandle handle) {
  struct stat info;
  return fstat(fd_of(handle), &info) == 0 && S_ISSOCK(info.st_mode);
}

bool is_terminal(LineHandle handle) { return isatty(fd_of(handle)); }

bool ends_lines_itself(LineHandle handle) {
  termios settings;
  // ONLCR has an effect only while OPOST is on, so both must be set. When tcgetattr fails, as on a
  // pipe, settings is not looked at.
  return tcgetattr(fd_of(handle), &settings) == 0 && (settings.c_oflag & OPOST) &&
         (settings.c_oflag & ONLCR);
}

std::optional<int> terminal_columns(LineHandle handle) {
  winsize size;
  // A width of 0 means that nobody has set the terminal's size, so it counts as unknown.
  if (ioctl(fd_of(handle), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return size.ws_col;
}

Wait wait_until_readable(LineHandle handle, std::optional<Clock::time_point> deadline) {
  return wait_for(handle, POLLIN, deadline);
}

Wait wait_until_writable(LineHandle handle, std::optional<Clock::time_point> deadline) {
  return wait_for(handle, POLLOUT, deadline);
}

bool readable_now(LineHandle handle) {
  pollfd ready = {fd_of(handle), POLLIN, 0};
  return poll(&ready, 1, 0) > 0;
}

std::ptrdiff_t read_some(LineHandle handle, char *bytes, std::size_t size, bool peek) {
  int fd = fd_of(handle);
  // Peeking works on sockets only: on a pipe or terminal recv fails, which would pass for a broken
  // line. The size must be above 0, as a read of no bytes returns 0 and looks like the end of
  // input.
  ssize_t got = peek ? recv(fd, bytes, size, MSG_PEEK) : read(fd, bytes, size);
  if (got > 0) return got;
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  return -1;  // the end of input, ECONNRESET, EIO
}

bool peek_byte_now(LineHandle socket, char &byte) {
  return recv(fd_of(socket), &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
}

void take(LineHandle socket, std::size_t size) {
  char bytes[512];
  while (size > 0) {
    // Taken in pieces of at most 512 bytes: 1300 go as 512, 512 and 276.
    ssize_t got = recv(fd_of(socket), bytes, std::min(size, sizeof bytes), MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EINTR)) return;  // what was looked at is there to take
    if (got > 0) size -= static_cast<size_t>(got);
  }
}

// A descriptor says when it takes more, so the deadline is the caller's to keep.
std::ptrdiff_t write_some(LineHandle handle, bool socket, std::string_view bytes,
                          std::optional<Clock::time_point>, int &error) {
  int fd = fd_of(handle);
  // On a socket, a blocking descriptor must not block past the deadline.
  ssize_t wrote = socket ? ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                         : write(fd, bytes.data(), bytes.size());
  if (wrote > 0) return wrote;
  if (wrote < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  // A write that returns 0 leaves no errno, so EIO stands in. Empty bytes would end here too, so
  // there must be something to write.
  error = wrote < 0 ? errno : EIO;  // EPIPE, ECONNRESET, EIO: the caller has gone
  return -1;
}

void drop_terminal_input(LineHandle handle) { tcflush(fd_of(handle), TCIFLUSH); }

LineHandle connect_to(const LoopbackAddress &address, Clock::time_point by, std::string &error) {
  sockaddr_storage storage = {};
  socklen_t size = 0;
  if (address.ipv6) {
    auto *ipv6 = reinterpret_cast<sockaddr_in6 *>(&storage);
    ipv6->sin6_family = AF_INET6;
    ipv6->sin6_port = htons(address.port);
    ipv6->sin6_addr = in6addr_loopback;
    size = sizeof *ipv6;
  } else {
    auto *ipv4 = reinterpret_cast<sockaddr_in *>(&storage);
    ipv4->sin_family = AF_INET;
    ipv4->sin_port = htons(address.port);
    std::memcpy(&ipv4->sin_addr, address.ipv4.data(), address.ipv4.size());
    size = sizeof *ipv4;
  }
  // Not blocking, so that connect returns at once and the wait below can keep to the deadline. The
  // family is read through storage, where either branch has put it.
  int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return NoLine;
  }
  int status = connect(fd, reinterpret_cast<sockaddr *>(&storage), size) == 0 ? 0 : errno;
  // A connect interrupted by a signal goes on in the background, so it is waited for like one in
  // progress, not called again.
  if (status == EINPROGRESS || status == EINTR) {
    // Writable means only that the attempt is over. SO_ERROR then puts its outcome in status: 0
    // when connected, else an errno such as ECONNREFUSED.
    Wait waited = wait_for(fd, POLLOUT, by);
    socklen_t length = sizeof status;
    if (waited == Wait::TimeUp)
      status = ETIMEDOUT;
    else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &status, &length) != 0)
      status = errno;
  }
  // Served as a blocking descriptor, as a BBS hands one down.
  if (status == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) status = errno;
  if (status == 0) return fd;
  error = std::strerror(status);
  close(fd);
  return NoLine;
}

bool closed_by_peer(LineHandle socket, Clock::time_point by) {
  // Silence until the deadline counts as still open.
  if (wait_for(socket, POLLIN, by) != Wait::Ready) return false;
  char byte;
  ssize_t got = recv(fd_of(socket), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  // Only 0, the far end's orderly close, or a real error such as a reset means closed. A waiting
  // byte gives 1 and stays in the socket.
  return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void close_connection(LineHandle socket, Clock::time_point by) {
  int fd = fd_of(socket);
  if (shutdown(fd, SHUT_WR) == 0) {
    char bytes[512];
    // Bounded in bytes as in time, so that a flood cannot hold the door.
    for (int reads = 0; reads < 128 && wait_for(fd, POLLIN, by) == Wait::Ready; ++reads) {
      // At most 128 reads of 512 bytes, 65536 in all, are dropped. A read that finds nothing after
      // all uses up one of the 128 and the loop goes on.
      ssize_t got = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) break;
    }
  }
  close(fd);
}

}  // namespace line_system

}  // namespace door
