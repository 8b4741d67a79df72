// SPDX-License-Identifier: MIT
// The host behind --list: it serves the module one quote at a time as a file
// of its own, and shows what the module shows through a Screen, without the
// prompt.
#ifndef SYSOP_TOOLS_LIST_HOST_H
#define SYSOP_TOOLS_LIST_HOST_H

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "caller_line/output.h"
#include "caller_line/screen.h"
#include "runtime/plugin_loader.h"
#include "runtime/runtime.h"

namespace door {

// Writes to a stdio stream, whose error flag keeps a failed write.
class FileOutput : public Output {
 public:
  explicit FileOutput(std::FILE *file) : file_(file) {}
  void send(std::string_view bytes) override { std::fwrite(bytes.data(), 1, bytes.size(), file_); }

 private:
  std::FILE *file_;
};

// The one-quote file: the quote's kept lines, one a line, read as the module
// reads any file. The module sees only a handle.
struct MemoryFile {
  std::string bytes;
  size_t at = 0;
};

struct ListHost : runtime::Runtime {
  // Shows on out, in colour when color is true, CP437 as high_bytes says when it is set.
  ListHost(std::FILE *out, bool color, const std::array<std::string, 128> *high_bytes);

  // Runs the bound module on a file of one quote; what it shows before its
  // key wait goes out, the prompt's line taken back.
  void show(runtime::Plugin &plugin, std::string one_quote_file);

  FileOutput output;
  Screen screen;
  MemoryFile file;
  bool waited = false;  // past the key wait, the rest is the prompt's
  host_service table[HOST_SERVICE_COUNT];
};

}  // namespace door

#endif
