// SPDX-License-Identifier: MIT
// The call log on POSIX systems: each line goes out under flock(LOCK_EX) on a
// file opened with O_APPEND; the size before it is taken under the lock, so
// that a short write (a full disk, the file-size limit) is undone by
// truncating back to it.
#include "bbs_files/call_log.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace door {

namespace {

// Other nodes hold the lock for one write; one that holds it longer is not
// waited for past this.
constexpr int LockTries = 1000;
constexpr long LockPauseNs = 2'000'000;

bool lock(int fd) {
  for (int tries = 0; tries < LockTries; ++tries) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    timespec pause = {0, LockPauseNs};
    nanosleep(&pause, nullptr);
  }
  errno = EWOULDBLOCK;
  return false;
}

// Writes the whole line at the end, or leaves the file as it was.
int write_whole(int fd, const char *line, size_t length) {
  struct stat before;
  if (fstat(fd, &before) != 0) return errno;
  // Over the file-size limit a write fails with EFBIG instead of raising it.
  struct sigaction ignore = {}, previous;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  size_t done = 0;
  int failure = 0;
  while (done < length) {
    ssize_t wrote = write(fd, line + done, length - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      failure = wrote < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(wrote);
  }
  // With signals blocked the signal waits instead; ignoring it again drops it.
  sigaction(SIGXFSZ, &ignore, nullptr);
  sigaction(SIGXFSZ, &previous, nullptr);
  if (failure != 0 && done > 0 && ftruncate(fd, before.st_size) != 0) return errno;
  return failure;
}

}  // namespace

int open_log(const char *path, int &failure) {
  // Non-blocking: a FIFO with no reader fails at once, one with a reader is refused later.
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    struct stat info;
    failure =
        errno == ENXIO && stat(path, &info) == 0 && !S_ISREG(info.st_mode) ? LogNotRegular : errno;
  }
  return fd;
}

int append_log_line(int fd, const char *line, size_t length) {
  struct stat info;
  if (fstat(fd, &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return LogNotRegular;
  if (!lock(fd)) return errno == EWOULDBLOCK ? LogLocked : errno;
  int failure = write_whole(fd, line, length);
  if (flock(fd, LOCK_UN) != 0 && failure == 0) failure = errno;
  return failure;
}

}  // namespace door
