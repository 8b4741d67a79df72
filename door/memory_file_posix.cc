// SPDX-License-Identifier: MIT
// The callers' record files on POSIX systems: flock, and reads and writes at
// the file's start by pread, and lseek and write, which the run's filter
// allows (pwrite it does not).
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "door/memory_file.h"

namespace door {

namespace {

// Other nodes hold the lock for one read or one write.
constexpr int LockTries = 1000;
constexpr long LockPauseNs = 2'000'000;

}  // namespace

int open_memory_file(const std::string &path, bool create, int &failure) {
  // A record only read (--list's) may be the sysop's to read alone.
  int access = create ? O_RDWR | O_CREAT : O_RDONLY;
  int fd = open(path.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    failure = errno == ELOOP ? MemoryNotRegular : errno;
    return -1;
  }
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    failure = MemoryNotRegular;
    close(fd);
    return -1;
  }
  return fd;
}

void close_memory_file(int fd) { close(fd); }

std::string why_not_a_memory_folder(const std::string &dir) {
  struct stat status;
  if (stat(dir.c_str(), &status) != 0) return std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return std::strerror(ENOTDIR);
  if (access(dir.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return "";
}

int lock_memory_file(int fd) {
  for (int tries = 0; tries < LockTries; ++tries) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    timespec pause = {0, LockPauseNs};
    nanosleep(&pause, nullptr);
  }
  return MemoryLocked;
}

void unlock_memory_file(int fd) { flock(fd, LOCK_UN); }

int read_memory_record(int fd, unsigned char *bytes, size_t size, size_t &got) {
  got = 0;
  while (got < size) {
    ssize_t n = pread(fd, bytes + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return 0;
}

int write_memory_record(int fd, const unsigned char *bytes, size_t size, bool was_longer) {
  if (lseek(fd, 0, SEEK_SET) != 0) return errno;
  // Over the file-size limit a write fails with EFBIG instead of raising it.
  struct sigaction ignore = {}, previous;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  size_t done = 0;
  int failure = 0;
  while (done < size && failure == 0) {
    ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      failure = n < 0 ? errno : EIO;
    else
      done += static_cast<size_t>(n);
  }
  // A longer file, corrupt, would stay so.
  if (failure == 0 && was_longer && ftruncate(fd, static_cast<off_t>(size)) != 0) failure = errno;
  // With signals blocked the signal waits instead; ignoring it again drops it.
  sigaction(SIGXFSZ, &ignore, nullptr);
  sigaction(SIGXFSZ, &previous, nullptr);
  return failure;
}

std::string machine_identity() {
  std::ifstream file("/etc/machine-id");
  std::string identity;
  std::getline(file, identity);
  return identity;
}

}  // namespace door
