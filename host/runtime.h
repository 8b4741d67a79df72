// The runtime services that every host shares: files, the clock, random
// numbers and strings. A host's data derives from Runtime and is handed to
// the plug-in as a Runtime pointer, which every service receives back.
#ifndef HOST_RUNTIME_H
#define HOST_RUNTIME_H

#include <random>
#include <string>

#include "host/dos_path.h"
#include "host/host_services.h"

namespace runtime {

struct Runtime {
  // Drives of DOS paths that the host maps to folders of its own.
  DriveMap drives;
  std::mt19937 generator;
};

// Opens a regular file for reading; a folder, a device, a FIFO or a socket
// gives null, since the plug-in reads its file twice. The path is a DOS path
// resolved through Runtime::drives (see resolve_dos_path). A mode that asks
// to write gives null.
host_file *open_file(void *host, const char *path, const char *mode);
// As fgets: at most size - 1 characters, up to and including a line feed.
char *read_line(void *host, char *buffer, int size, host_file *file);
void close_file(void *host, host_file *file);
void rewind_file(void *host, host_file *file);

int64_t current_time(void *host, int64_t *when);
void seed_random(void *host, uint16_t seed);
// Uniform over 0 to 2147483647.
int32_t next_random(void *host);

char *copy_string(void *host, char *destination, const char *source);
char *append_string(void *host, char *destination, const char *source);
const char *find_char(void *host, const char *text, int c);
const char *find_substring(void *host, const char *text, const char *pattern);
size_t string_length(void *host, const char *text);

// The host's own data behind the pointer that a service receives.
template <typename Host>
Host &host_of(void *host) {
  return static_cast<Host &>(*static_cast<Runtime *>(host));
}

}  // namespace runtime

#endif
