// SPDX-License-Identifier: MIT
// A module of the host's contract that, from its entry, tries what a run
// must not do: read /etc/passwd, make a file in the home (its folder is the
// label), open a socket and start a shell. It says how each went, shows the
// first line of its quote file, and waits for the key, as a run does.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/host_calls.h"

namespace {

void nothing() {}

void say(const std::string &what, int result) {
  put_string((what + ": " + (result < 0 ? std::strerror(errno) : "done") + "\n").c_str());
}

int16_t entry(int16_t argc, const char *const *argv) {
  if (argc < 2) return 1;
  int passwd = open("/etc/passwd", O_RDONLY | O_CLOEXEC);
  say("read /etc/passwd", passwd);
  std::string made = std::string(argv[1]) + "/made-by-the-module";
  int file = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  say("make " + made, file);
  int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  say("open a socket", sock);
  for (int fd : {passwd, file, sock})
    if (fd >= 0) close(fd);

  host_file *quotes = open_file("C:\\QUOTES.DAT", "rt");
  char line[300];
  if (quotes && read_line(line, sizeof line, quotes)) put_string(line);
  if (quotes) close_file(quotes);
  put_string("[ PRESS ANY KEY ]");
  wait_key();  // which also sends what was shown, before a shell could take the process over

  const char *shell[] = {"/bin/sh", "-c", "echo the shell ran", nullptr};
  say("start /bin/sh", execve(shell[0], const_cast<char *const *>(shell), environ));
  return 0;
}

}  // namespace

extern "C" {
PLUGIN_EXPORT struct plugin_header bbs_plugin_header = {
    HOST_CONTRACT_MAJOR, HOST_CONTRACT_MINOR, nullptr, nullptr, {}, nothing, nothing, entry,
};
}
