// SPDX-License-Identifier: MIT
// The runtime's calls of a POSIX system.
#include "runtime/system.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace runtime::system {

const char *program_name() { return program_invocation_short_name; }

bool fill_random(void *buffer, size_t size) {
  return getrandom(buffer, size, GRND_NONBLOCK) == static_cast<ssize_t>(size);
}

unsigned long process_id() { return static_cast<unsigned long>(getpid()); }

int open_regular_file(const std::string &path, size_t &size) {
  // Non-blocking, so that opening a FIFO with no writer does not wait for one;
  // no controlling terminal, should the path name one.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  size = static_cast<size_t>(info.st_size);
  return fd;
}

size_t file_size(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
}

void expect_reading_through(int fd) { posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL); }

ptrdiff_t read_file(int fd, char *buffer, size_t size) {
  ssize_t got;
  do {
    got = read(fd, buffer, size);
  } while (got < 0 && errno == EINTR);
  return got;
}

bool rewind_file(int fd) { return lseek(fd, 0, SEEK_SET) == 0; }

void close_file(int fd) { close(fd); }

}  // namespace runtime::system
