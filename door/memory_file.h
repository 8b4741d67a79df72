// SPDX-License-Identifier: MIT
// What the callers' memory needs of the system: a record file opened for
// reading and writing in place, its lock, and the machine's identity.
#ifndef DOOR_MEMORY_FILE_H
#define DOOR_MEMORY_FILE_H

#include <cstddef>
#include <string>

namespace door {

// Failures besides an errno.
inline constexpr int MemoryNotRegular = -1;
inline constexpr int MemoryLocked = -2;

// Opens the record file at path for reading and writing, made (for this user
// alone) when missing, when create is true; else for reading alone; never through a symbolic link,
// never waiting: the descriptor, or -1 with the failure.
int open_memory_file(const std::string &path, bool create, int &failure);

// Why dir cannot hold the callers' records (it does not exist, is no folder,
// or this user may not make files in it); empty when it can.
std::string why_not_a_memory_folder(const std::string &dir);
void close_memory_file(int fd);

// Takes the file's exclusive lock, waiting two seconds at most: 0,
// MemoryLocked or an errno. Unlock gives it back.
int lock_memory_file(int fd);
void unlock_memory_file(int fd);

// Reads up to size bytes from the file's start, giving how many in got, or
// writes size bytes there, and cuts a file that was longer to them: 0 or an
// errno (EIO for a short write).
int read_memory_record(int fd, unsigned char *bytes, size_t size, size_t &got);
int write_memory_record(int fd, const unsigned char *bytes, size_t size, bool was_longer);

// What tells this machine from others, where the system keeps such a thing
// (/etc/machine-id, Windows' MachineGuid); empty where it does not.
std::string machine_identity();

}  // namespace door

#endif
