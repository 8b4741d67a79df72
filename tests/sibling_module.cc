// SPDX-License-Identifier: MIT
// A module of the host's contract that reaches past its quote file: it shows
// the first line of its quote file (its PATH, else C:\QUOTES.DAT), then asks
// the host for the drop files beside it, as C:\DOOR.SYS and
// C:\..\node2\DOOR.SYS, and opens the file its label names itself, saying
// how each went. After the key it opens its quote file again and shows its
// first line, rewinds and shows it once more, so that a test sees which file
// each reading read.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/host_calls.h"

namespace {

void nothing() {}

std::string first_line(host_file *file) {
  char line[300];
  return read_line(line, sizeof line, file) ? line : "(nothing)\n";
}

void try_host(const char *path) {
  host_file *file = open_file(path, "rt");
  put_string(
      (std::string(path) + ": " + (file ? "read " + first_line(file) : "refused\n")).c_str());
  if (file) close_file(file);
}

int16_t entry(int16_t argc, const char *const *argv) {
  if (argc < 2) return 1;
  const char *quotes = argc > 2 ? argv[2] : "C:\\QUOTES.DAT";
  host_file *file = open_file(quotes, "rt");
  if (!file) return 1;
  put_string(("first " + first_line(file)).c_str());
  close_file(file);
  try_host("C:\\DOOR.SYS");
  try_host("C:\\..\\node2\\DOOR.SYS");
  int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  put_string(
      ("open " + std::string(argv[1]) + ": " + (fd < 0 ? std::strerror(errno) : "done") + "\n")
          .c_str());
  if (fd >= 0) close(fd);
  put_string("[ PRESS ANY KEY ]\n");
  wait_key();

  file = open_file(quotes, "rt");
  if (!file) return 1;
  put_string(("again " + first_line(file)).c_str());
  rewind_file(file);
  put_string(("rewound " + first_line(file)).c_str());
  close_file(file);
  return 0;
}

}  // namespace

extern "C" {
PLUGIN_EXPORT struct plugin_header bbs_plugin_header = {
    HOST_CONTRACT_MAJOR, HOST_CONTRACT_MINOR, nullptr, nullptr, {}, nothing, nothing, entry,
};
}
