// SPDX-License-Identifier: MIT
// The limits quote-door puts on itself once start-up is done: no new
// privileges, reading beneath a few folders only (Landlock), and the system
// calls of a run only (seccomp). On Windows, where none of these is, only
// describe() is built, and says so.
#ifndef SANDBOX_SANDBOX_H
#define SANDBOX_SANDBOX_H

#include <chrono>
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
  std::vector<int> readable;  // files read (a folder's would be read and listed beneath)
  std::vector<int> listable;  // folders listed beneath, their files not read
  int own_socket = -1;        // the run's own connection, which it may shut down
  // Folders in which files may also be made, written, renamed and removed.
  std::vector<int> writable;
};

// Confines the process for the rest of its life: from here on it may read
// the files given and list the folders given, and nothing else of the file
// system (no places: nothing at all) but write in the writable folders, and
// make only the calls that a run, a door run and the tools make (no execve,
// no new socket, no ptrace, no change of privileges, no executable memory:
// every module is loaded before; no file renamed or removed unless a folder
// is writable); any other call fails with EPERM. A layer that the kernel lacks, or that an emulator
// such as qemu-user refuses, is passed over. Says nothing itself.
Layers confine(const Places &places);

// What confine gives in this build on this kernel, tried in a child process:
// one line for --version. A trial that has not answered within TrialLimit
// (an emulator may spin on its filter) is killed, and the line says so.
std::string describe();
constexpr std::chrono::seconds TrialLimit{2};

}  // namespace sandbox

#endif
