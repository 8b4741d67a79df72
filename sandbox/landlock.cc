// SPDX-License-Identifier: MIT
// A Landlock ruleset that handles every access right the kernel knows, with
// read rights beneath the readable places: what the kernel knows and the
// rules do not grant is denied.
#include "sandbox/landlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The kernel's interface, written out for headers older than the kernel.
namespace {

constexpr uint32_t CreateRulesetVersion = 1U << 0;
constexpr int RulePathBeneath = 1;

constexpr uint64_t FsWriteFile = 1ULL << 1, FsReadFile = 1ULL << 2, FsReadDir = 1ULL << 3,
                   FsRemoveFile = 1ULL << 5, FsMakeReg = 1ULL << 8;
// The rights of each ABI: 1 knows bits 0-12, 2 adds REFER, 3 TRUNCATE, 5 IOCTL_DEV.
uint64_t fs_rights(long abi) {
  int bits = abi >= 5 ? 16 : abi >= 3 ? 15 : abi >= 2 ? 14 : 13;
  return (1ULL << bits) - 1;
}
// ABI 4: TCP bind and connect; ABI 6: abstract Unix sockets and signals to
// processes outside the sandbox.
constexpr uint64_t NetRights = (1ULL << 0) | (1ULL << 1);
constexpr uint64_t ScopedRights = (1ULL << 0) | (1ULL << 1);

struct RulesetAttr {
  uint64_t handled_access_fs;
  uint64_t handled_access_net;
  uint64_t scoped;
};

struct [[gnu::packed]] PathBeneathAttr {
  uint64_t allowed_access;
  int32_t parent_fd;
};

long landlock_abi() {
#ifdef SYS_landlock_create_ruleset
  return syscall(SYS_landlock_create_ruleset, nullptr, 0, CreateRulesetVersion);
#else
  errno = ENOSYS;
  return -1;
#endif
}

}  // namespace

namespace sandbox {

std::string restrict_file_system(const Places &places) {
#ifdef SYS_landlock_create_ruleset
  long abi = landlock_abi();
  if (abi < 1) return std::string("unavailable: ") + std::strerror(errno);
  RulesetAttr attr = {fs_rights(abi), abi >= 4 ? NetRights : 0, abi >= 6 ? ScopedRights : 0};
  size_t size = abi >= 6   ? sizeof attr
                : abi >= 4 ? offsetof(RulesetAttr, scoped)
                           : offsetof(RulesetAttr, handled_access_net);
  int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, size, 0));
  if (ruleset < 0) return std::string("unavailable: ") + std::strerror(errno);
  auto allow = [ruleset](int fd, uint64_t rights) {
    struct stat info;
    if (fstat(fd, &info) != 0) return;
    PathBeneathAttr rule = {S_ISDIR(info.st_mode) ? rights | FsReadDir : rights, fd};
    syscall(SYS_landlock_add_rule, ruleset, RulePathBeneath, &rule, 0);
  };
  for (int fd : places.readable) allow(fd, FsReadFile);
  for (int fd : places.listable) allow(fd, 0);
  // A rename within one folder needs no REFER: the file is made there anew and the old one removed.
  for (int fd : places.writable) allow(fd, FsReadFile | FsWriteFile | FsMakeReg | FsRemoveFile);
#ifdef QUOTE_SANITIZE
  if (int proc = open("/proc", O_PATH | O_CLOEXEC); proc >= 0) {
    allow(proc, FsReadFile);
    close(proc);
  }
#endif
  long restricted = syscall(SYS_landlock_restrict_self, ruleset, 0);
  int error = errno;
  close(ruleset);
  if (restricted != 0) return std::string("refused: ") + std::strerror(error);
  return "on (ABI " + std::to_string(abi) + ")";
#else
  (void)places;
  return "not in this build: its kernel headers lack Landlock";
#endif
}

}  // namespace sandbox
