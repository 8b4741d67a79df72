// SPDX-License-Identifier: MIT
// The new file on POSIX systems: made with O_EXCL beside the target and held
// under flock, so that an import can tell a leftover of a killed one (which
// no one holds) from the file of one still running; renamed with renameat.
#include "sysop_tools/new_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/file_access.h"

namespace door {

namespace {

constexpr int Interruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
constexpr int CreateTries = 100;

// What an interruption removes and says; set before the handlers are.
int InterruptedFolder = -1;
std::string InterruptedName;
std::string InterruptedLine;

extern "C" void on_interruption(int) {
  unlinkat(InterruptedFolder, InterruptedName.c_str(), 0);
  ssize_t said = write(STDERR_FILENO, InterruptedLine.data(), InterruptedLine.size());
  (void)said;
  _exit(1);
}

void handle_interruptions(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int signal : Interruptions) sigaddset(&action.sa_mask, signal);
  for (int signal : Interruptions) sigaction(signal, &action, nullptr);
}

void block_interruptions() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : Interruptions) sigaddset(&set, signal);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

std::string base_name(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_of(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + (slash == 0));
}

// The temporary files in the folder that no import holds: a running one
// holds its own under flock from the moment it makes it.
void remove_leftovers(int folder) {
  int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR *entries = listed >= 0 ? fdopendir(listed) : nullptr;
  if (!entries) {
    if (listed >= 0) close(listed);
    return;
  }
  while (dirent *entry = readdir(entries)) {
    if (!is_temporary_name(entry->d_name)) continue;
    int fd = openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlinkat(folder, entry->d_name, 0);
    if (fd >= 0) close(fd);
  }
  closedir(entries);
}

bool same_file(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool NewFile::open(const std::string &target, const std::string &interrupted, std::string &error) {
  target_ = target;
  std::string name = base_name(target), folder = folder_of(target);
  if (name.empty() || name == "." || name == "..") {
    error = "names a folder, not a file";
    return false;
  }
  folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) {
    error = "cannot open its folder " + folder + ": " + reason_of(errno);
    return false;
  }
  struct stat old;
  if (fstatat(folder_, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(old.st_mode)) {
      error = "a symbolic link: name the file it leads to, which is renamed over, not the link";
      return false;
    }
    if (!S_ISREG(old.st_mode)) {
      error = "not a regular file";
      return false;
    }
    replaces_ = true;
    mode_ = old.st_mode & 07777;
    owner_ = old.st_uid;
    group_ = old.st_gid;
  } else if (errno != ENOENT) {
    error = reason_of(errno);
    return false;
  }
  std::string prefix = "." + name + TemporaryMark;
  remove_leftovers(folder_);
  InterruptedFolder = folder_;
  InterruptedLine = interrupted + "\n";
  for (int tries = 0; tries < CreateTries; ++tries) {
    std::string candidate = prefix + random_suffix();
    int fd = openat(folder_, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      error = "cannot make a file in " + folder + ": " + reason_of(errno);
      return false;
    }
    // Another import may have taken it for a leftover before the lock: then
    // the name is gone, or another's.
    struct stat made, named;
    if (flock(fd, LOCK_EX) != 0 || fstat(fd, &made) != 0 ||
        fstatat(folder_, candidate.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !same_file(made, named)) {
      close(fd);
      continue;
    }
    temporary_ = candidate;
    InterruptedName = candidate;
    handle_interruptions(on_interruption);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, nullptr);
    stream_ = fdopen(fd, "w+b");
    if (!stream_) {
      error = reason_of(errno);
      close(fd);
      discard();
      return false;
    }
    return true;
  }
  error = "cannot make a file of a name not taken in " + folder;
  return false;
}

bool NewFile::commit(std::string &note, std::string &error) {
  int fd = this->fd();
  if (fchmod(fd, mode_) != 0) {
    error = "cannot set the mode of " + temporary_ + ": " + reason_of(errno);
    return false;
  }
  if (replaces_ && (owner_ != geteuid() || group_ != getegid()) &&
      fchown(fd, static_cast<uid_t>(owner_), static_cast<gid_t>(group_)) != 0) {
    bool group_kept = fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(group_)) == 0;
    note = "owned by user " + std::to_string(geteuid()) +
           (group_kept ? "" : " and group " + std::to_string(getegid())) +
           " now, not by the old file's user " + std::to_string(owner_) +
           (group_kept ? "" : " and group " + std::to_string(group_)) +
           ", which only root may give";
  }
  if (fsync(fd) != 0) {
    error = "cannot write " + temporary_ + " to disk: " + reason_of(errno);
    return false;
  }
  // From here an interruption could no longer say that the target is as it was.
  block_interruptions();
  if (renameat(folder_, temporary_.c_str(), folder_, base_name(target_).c_str()) != 0) {
    error = "cannot rename " + temporary_ + " over it: " + reason_of(errno);
    return false;
  }
  temporary_.clear();
  fsync(folder_);  // the rename itself on disk, where the file system allows
  return true;
}

void NewFile::discard() {
  if (!temporary_.empty()) {
    block_interruptions();
    unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
  }
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (folder_ >= 0) close(folder_);
  folder_ = -1;
}

}  // namespace door
