// SPDX-License-Identifier: MIT
// What quote-door's rooms ask of the system about files where POSIX systems
// and Windows differ, with one implementation for each.
#ifndef COMMON_PLATFORM_H
#define COMMON_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace door {

enum class FileKind { Regular, Folder, Other };

// Opens each of the standard streams 0, 1 and 2 that is closed on the null
// device, so that no file the run opens later (the log, a quote file) takes
// its number and gets what is meant for the screen or for messages. False,
// with the reason in error, when one is closed and the null device cannot be
// opened: the run must not go on then.
bool open_closed_standard_streams(std::string &error);

// Opens the file at path, however long, for reading in binary mode, without
// waiting for a writer (a FIFO opens at once) and without taking a
// controlling terminal; gives the descriptor and the kind of file, or -1
// with errno set.
int open_for_reading(const std::string &path, FileKind &kind);

// Whether path itself is a symbolic link, whatever it points to.
bool is_symbolic_link(const std::string &path);
// Whether path names a regular file, through any links.
bool is_regular_file(const std::string &path);
// Whether nothing is at path, through any links: no file, no folder, nothing
// else; false for a file that is there but cannot be looked at.
bool nothing_at(const std::string &path);

// Up to size bytes from offset, the descriptor's position left as it was:
// their number, or -1 with errno set.
ptrdiff_t read_at(int fd, char *buffer, size_t size, uint64_t offset);

// Which file is open: the same for two names of one file.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity &) const = default;
};
FileIdentity identity_of(int fd);

// The local time in ISO 8601 with its offset: 2026-12-20T16:42:58+01:00.
std::string local_time_stamp(std::time_t when);

// Makes the stream write its bytes as they are: Windows would make LF CR LF.
void write_bytes_as_they_are(std::FILE *stream);

// What separates a path's folders ("/"; on Windows "\" and "/"), and the one
// that joins a folder and a name.
extern const char *const PathSeparators;
extern const char PathSeparator;

// What a drop file names the caller's line by: a descriptor, or on Windows a
// handle.
extern const char *const LineHandleWord;

}  // namespace door

#endif
