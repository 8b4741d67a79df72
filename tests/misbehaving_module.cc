// SPDX-License-Identifier: MIT
// Modules of the host contract that misbehave, one way each, chosen when
// built:
// - FLOOD shows its text without end, with line ends, and never waits: the
//   screen must hold no more than its bound, and the deadline end the run;
// - MAP_CODE tries to map memory as code, says how it went, and then shows
//   its quote file's first line as a quote, so that --list shows it too.
#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/host_calls.h"

namespace {

void nothing() {}

#if defined(FLOOD)
int16_t entry(int16_t, const char *const *) {
  for (;;) put_string("The same line, for ever and ever, to fill the caller's screen.\n");
}
#elif defined(MAP_CODE)
int16_t entry(int16_t argc, const char *const *argv) {
  void *code = mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  std::string said = "map code: " + std::string(code == MAP_FAILED ? std::strerror(errno) : "done");
  if (code != MAP_FAILED) munmap(code, 4096);
  put_string((said + "\n").c_str());
  host_file *quotes = open_file(argc > 2 ? argv[2] : "C:\\QUOTES.DAT", "rt");
  char line[300];
  if (quotes && read_line(line, sizeof line, quotes)) put_string(line);
  if (quotes) close_file(quotes);
  put_string("[ PRESS ANY KEY ]");
  wait_key();
  return 0;
}
#endif

}  // namespace

extern "C" {
PLUGIN_EXPORT struct plugin_header bbs_plugin_header = {
    HOST_CONTRACT_MAJOR, HOST_CONTRACT_MINOR, nullptr, nullptr, {}, nothing, nothing, entry,
};
}
