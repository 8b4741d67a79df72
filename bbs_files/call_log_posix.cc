// SPDX-License-Identifier: MIT
// The call log on POSIX systems: each line goes out under flock(LOCK_EX) on a
// file opened with O_APPEND; the size before it is taken under the lock, so
// that a short write (a full disk, the file-size limit) is undone by
// truncating back to it.
#include "bbs_files/call_log.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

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

// This process's user by name, or by number when it has none (a user that
// only a container or a unit maps).
std::string this_user() {
  uid_t uid = geteuid();
  const passwd *entry = getpwuid(uid);
  if (entry != nullptr && entry->pw_name != nullptr && entry->pw_name[0] != '\0')
    return entry->pw_name;
  return std::to_string(uid);
}

std::string folder_of(const std::string &path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

}  // namespace

std::string log_open_failure(const std::string &path, int failure) {
  if (failure != ENOENT && failure != EACCES && failure != EPERM) return log_failure(path, failure);
  std::string folder = folder_of(path);
  struct stat info;
  int folder_error = stat(folder.c_str(), &info) == 0 ? 0 : errno;
  if (failure == ENOENT) {
    if (folder_error != ENOENT) return log_failure(path, failure);  // a dangling link
    return log_failure_saying(path, "the folder " + folder + " does not exist");
  }
  std::string user = "the user " + this_user();
  if (folder_error == EACCES)
    return log_failure_saying(path, user + " may not reach the folder " + folder);
  if (folder_error != 0) return log_failure(path, failure);
  if (lstat(path.c_str(), &info) == 0) return log_failure_saying(path, user + " may not write it");
  return log_failure_saying(path, user + " may not write the folder " + folder);
}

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
