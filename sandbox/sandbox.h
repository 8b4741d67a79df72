// SPDX-License-Identifier: MIT
// The limits quote-door puts on itself once start-up is done: no new
// privileges, reading beneath a few folders only (Landlock), and the system
// calls of a run only (seccomp). On Windows, where none of these is, only
// describe() is built, and says so.
#ifndef SANDBOX_SANDBOX_H
#define SANDBOX_SANDBOX_H

#include <string>
#include <vector>

namespace sandbox {

// Each layer in words: "on", or why it is not ("off in this build: ...").
struct Layers {
  std::string no_new_privs;
  std::string landlock;
  std::string seccomp;
};

// What a confined process may still reach of the file system, as
// descriptors opened with O_PATH by the caller.
struct Places {
  std::vector<int> readable;  // files and folders, read and listed beneath
  std::vector<int> loadable;  // modules, read and mapped as code (--list loads its own again)
  std::vector<int> listable;  // folders listed beneath, their files not read
  // Folders beneath which files may also be made, written, renamed and removed.
  std::vector<int> writable;
};

// Confines the process for the rest of its life: from here on it may read
// files and list folders beneath the places given, and nothing else of the
// file system but write beneath the writable ones, and make only the calls
// that a run, a door run and the tools make (no execve, no new socket, no
// ptrace, no change of privileges, no executable memory unless a module is
// loadable, no file renamed or removed unless a place is writable); any
// other call fails with
// EPERM. A layer that the kernel lacks, or that an emulator such as qemu-user
// refuses, is passed over. Says nothing itself.
Layers confine(const Places &places);

// What confine gives in this build on this kernel, tried in a child process:
// one line for --version.
std::string describe();

}  // namespace sandbox

#endif
