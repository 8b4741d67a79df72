// SPDX-License-Identifier: MIT
// quote-door --list: every quote of a quote file, numbered as --pick counts,
// each shown by the module itself, as a caller would see it, with no prompt.
#ifndef SYSOP_TOOLS_LIST_H
#define SYSOP_TOOLS_LIST_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "runtime/file_charset.h"
#include "runtime/plugin_loader.h"
#include "sysop_tools/list_host.h"

namespace door {

struct ListLook {
  bool color = false;
  const std::array<std::string, 128> *high_bytes = nullptr;  // CP437 as UTF-8 or ASCII, when set
};

class QuoteFilter;

// Which quotes are listed: those that pass the filter, when there is one,
// and of them only quote number pick, when it is given.
struct ListChoice {
  const QuoteFilter *filter = nullptr;
  std::optional<int32_t> pick;
  runtime::FileCharset charset = runtime::FileCharset::Cp437;  // the file's, as it is read
};

struct ListCounts {
  size_t quotes = 0;  // in the file
  size_t listed = 0;  // of them shown
};

// Lists quote files through a module that was loaded before the sandbox, so
// that no code is mapped after it: bound to one host for every file, and
// unloaded at the end, when its terminate hook still finds that host.
class QuoteLister {
 public:
  [[gnu::cold]] QuoteLister(runtime::Plugin &plugin, const ListLook &look, std::FILE *out);
  QuoteLister(const QuoteLister &) = delete;
  QuoteLister &operator=(const QuoteLister &) = delete;
  [[gnu::cold]] ~QuoteLister();

  // Reads the quote file on fd and writes each quote chosen to out as the
  // module shows it: a heading with its number and line, then its lines,
  // then an empty line. The module is run once per quote, on a one-quote file
  // that this host serves it, so the cost grows with the file, not with
  // quotes times the file. False on a read error, with the reason in error.
  [[gnu::cold]] bool list(int fd, const ListChoice &choice, ListCounts &counts, std::string &error);

 private:
  runtime::Plugin &plugin_;
  std::FILE *out_;
  ListHost host_;
};

}  // namespace door

#endif
