// SPDX-License-Identifier: MIT
// The door host's file services: the run's quote file served from the
// descriptor it was opened on, --file's under a short name, and a watch over
// it that says on standard error why a caller saw no quote.
#ifndef DOOR_SERVED_QUOTE_FILE_H
#define DOOR_SERVED_QUOTE_FILE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "door/quote_choice.h"
#include "host/host_services.h"
#include "quote_format/quote_filter.h"
#include "quote_format/quote_reading.h"

namespace door {

struct DoorHost;
struct PlannedFile;

// The path the plug-in is given for --file FILE: the host serves FILE under
// it, so that a path of any length and any bytes reaches the plug-in whole.
inline constexpr char FileAlias[] = "F:\\FILE";

// What the plug-in has done with its quote file.
struct QuoteFileWatch {
  bool opened = false;                          // the plug-in asked to open a file
  host_file *unrewound = nullptr;               // the file it holds and has read only once
  const PlannedFile *unrewound_file = nullptr;  // which quote file of the run that is
  // With a log: the quotes the plug-in has read of that file, and the one it
  // drew from their count, as it draws.
  quote_reading::QuoteCounter counter;
  std::optional<long long> quote;
  // When the host chooses: with a filter, each quote's text as the plug-in
  // counts it; the choice among those that pass; the file of which none
  // passes, read as empty from then on, so that the plug-in shows no quote.
  quote_reading::QuoteJoiner joiner;
  std::optional<QuoteChoice> choice;
  host_file *none_passes = nullptr;
  // The caller's order was drawn from among this many quotes.
  std::optional<uint32_t> remembered_among;

  // Next_random gave value: when the plug-in has just counted its file's
  // quotes, it picks value modulo their count.
  void drawn(int32_t value) {
    auto count = static_cast<long long>(counter.count());
    if (!unrewound || count == 0) return;
    quote = value % count;
    if (*quote < 0) *quote += count;
  }
};

// The door host's open_file, close_file and rewind_file: the runtime's on
// the run's one quote file, opened before the run was confined, when the
// plug-in asks for it by the name it was given (FileAlias for --file); any
// other path is refused. The watch is kept. Host is a DoorHost.
host_file *watched_open(void *host, const char *path, const char *mode);
void watched_close(void *host, host_file *file);
void watched_rewind(void *host, host_file *file);
// When the host counts the quotes (DoorHost::counts): the runtime's
// read_line, with the quotes counted (and with a filter, their text read) as
// the plug-in reads its file before it draws.
char *counted_read_line(void *host, char *buffer, int size, host_file *file);
// When the plug-in draws: the number of the quote that the host's choice
// gives, as the plug-in counted them; none when the host did not count them.
// When none passes a filter, 0, after saying why, and the file reads as
// empty from then on.
std::optional<int32_t> chosen_draw(void *host);

// The plug-in's operands: LABEL and PATH as given, or with --file the LABEL
// (default ORVA) and FileAlias.
std::vector<std::string> plugin_operands(const std::vector<std::string> &operands, bool file_given);

// Before the run: a lone LABEL that names a file was most likely meant as the
// quote file, also when the configuration file's "file =" (files_named, where
// it stands) names the quote files. After it: a path that the plug-in refused
// without opening it.
void explain_before_run(const std::vector<std::string> &operands, bool file_given,
                        const std::string &files_named);
void explain_after_run(const DoorHost &host, const std::vector<std::string> &operands,
                       bool file_given);

}  // namespace door

#endif
