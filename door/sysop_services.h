// SPDX-License-Identifier: MIT
// What quote-door adds to its host for the sysop: --file and --no-wait, a
// generator seeded soundly, and a line on standard error that says why a
// caller saw no quote.
#ifndef DOOR_SYSOP_SERVICES_H
#define DOOR_SYSOP_SERVICES_H

#include <optional>
#include <string>
#include <vector>

#include "host/host_services.h"
#include "sysop_tools/quote_reading.h"

namespace door {

struct DoorHost;
struct Options;

// The path the plug-in is given for --file FILE: the host serves FILE under
// it, so that a path of any length and any bytes reaches the plug-in whole.
inline constexpr char FileAlias[] = "F:\\FILE";

// What the watch over the plug-in's quote file knows and has seen.
struct QuoteFileWatch {
  std::string home_folder;         // what the plug-in's drive C: stands for
  std::string home_shown;          // that folder as the sysop named it
  std::string file;                // --file FILE, or empty
  bool opened = false;             // the plug-in asked to open a file
  host_file *unrewound = nullptr;  // the file it holds and has read only once
  std::string unrewound_path;      // that file, as this system names it
  std::string unrewound_shown;     // and as the sysop does
  // With a log: the quotes the plug-in has read of that file, and the one it
  // drew from their count, as it draws.
  quote_reading::QuoteCounter counter;
  std::optional<long long> quote;

  // Next_random gave value: when the plug-in has just counted its file's
  // quotes, it picks value modulo their count.
  void drawn(int32_t value) {
    long long count = static_cast<long long>(counter.count());
    if (!unrewound || count == 0) return;
    quote = value % count;
    if (*quote < 0) *quote += count;
  }
};

// Installs, over the host's services, the watched file services, the sound
// seed and, with --no-wait, a key wait that returns at once. Home is the
// folder drive C: stands for, home_shown the sysop's name for it.
void install_sysop_services(DoorHost &host, const Options &options, const std::string &home,
                            const std::string &home_shown);

// Writes the run's line to the log, with the quote shown, unless it was
// written; a failure is said on standard error.
void log_run(DoorHost &host);

// The plug-in's operands: LABEL and PATH as given, or with --file the LABEL
// (default ORVA) and FileAlias.
std::vector<std::string> plugin_operands(const Options &options);

// Before the run: a lone LABEL that names a file was most likely meant as the
// quote file. After it: a path that the plug-in refused without opening it.
void explain_before_run(const Options &options);
void explain_after_run(const DoorHost &host, const Options &options);

}  // namespace door

#endif
