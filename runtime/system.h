// SPDX-License-Identifier: MIT
// What the runtime asks of the operating system, with one implementation for
// POSIX systems and one for Windows.
#ifndef RUNTIME_SYSTEM_H
#define RUNTIME_SYSTEM_H

#include "runtime/host_side.h"

#include <cstddef>
#include <string>

namespace runtime::system {

// The name the program was started by, without its folder.
const char *program_name();

// Fills the buffer from the system's random source without waiting for it;
// false when it cannot.
bool fill_random(void *buffer, size_t size);
// The process's id, which tells apart runs started in the same instant.
unsigned long process_id();

// Opens a regular file for reading and gives its descriptor and its size; a
// folder, a device, a FIFO or a socket, or a file that cannot be opened, gives
// -1. Opening never waits for a writer, and never takes a controlling terminal.
int open_regular_file(const std::string &path, size_t &size);
// The size of the regular file open on fd, or 0 when it cannot be told.
size_t file_size(int fd);
// Tells the system that the file will be read from start to end.
void expect_reading_through(int fd);
// Up to size bytes of the file: their number, 0 at its end, or -1 on an error.
ptrdiff_t read_file(int fd, char *buffer, size_t size);
// Whether the next read starts again at the file's first byte.
bool rewind_file(int fd);
void close_file(int fd);

}  // namespace runtime::system

#endif
