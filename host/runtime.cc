// The shared runtime services of the hosts.
#include "host/runtime.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

// A file of the host's: a descriptor and a read-ahead buffer.
struct host_file {
  int fd = -1;
  size_t begin = 0;  // the unread bytes are buffer[begin, end)
  size_t end = 0;
  char buffer[64 * 1024];
};

namespace runtime {

namespace {

// Refills the buffer; false at the end of the file or on a read error.
bool refill(host_file &file) {
  ssize_t got;
  do {
    got = read(file.fd, file.buffer, sizeof file.buffer);
  } while (got < 0 && errno == EINTR);
  file.begin = 0;
  file.end = got > 0 ? static_cast<size_t>(got) : 0;
  return got > 0;
}

}  // namespace

host_file *open_file(void *host, const char *path, const char *mode) {
  if (std::strpbrk(mode, "wa+")) return nullptr;
  std::string resolved = resolve_dos_path(path, static_cast<Runtime *>(host)->drives);
  // Non-blocking, so that opening a FIFO with no writer does not wait for one.
  int fd = open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  auto *file = new host_file;
  file->fd = fd;
  return file;
}

char *read_line(void *, char *buffer, int size, host_file *file) {
  if (size < 2) return nullptr;
  size_t room = static_cast<size_t>(size) - 1;
  size_t taken = 0;
  while (taken < room) {
    if (file->begin == file->end && !refill(*file)) break;
    const char *start = file->buffer + file->begin;
    size_t take = std::min(room - taken, file->end - file->begin);
    const void *line_end = std::memchr(start, '\n', take);
    if (line_end) take = static_cast<const char *>(line_end) - start + 1;
    std::memcpy(buffer + taken, start, take);
    taken += take;
    file->begin += take;
    if (line_end) break;
  }
  if (taken == 0) return nullptr;
  buffer[taken] = '\0';
  return buffer;
}

void close_file(void *, host_file *file) {
  close(file->fd);
  delete file;
}

void rewind_file(void *, host_file *file) {
  lseek(file->fd, 0, SEEK_SET);
  file->begin = file->end = 0;
}

int64_t current_time(void *, int64_t *when) {
  int64_t now = std::time(nullptr);
  if (when) *when = now;
  return now;
}

void seed_random(void *host, uint16_t seed) { static_cast<Runtime *>(host)->generator.seed(seed); }

int32_t next_random(void *host) {
  return static_cast<int32_t>(static_cast<Runtime *>(host)->generator() >> 1);
}

char *copy_string(void *, char *destination, const char *source) {
  return std::strcpy(destination, source);
}

char *append_string(void *, char *destination, const char *source) {
  return std::strcat(destination, source);
}

const char *find_char(void *, const char *text, int c) { return std::strchr(text, c); }

const char *find_substring(void *, const char *text, const char *pattern) {
  return std::strstr(text, pattern);
}

size_t string_length(void *, const char *text) { return std::strlen(text); }

}  // namespace runtime
