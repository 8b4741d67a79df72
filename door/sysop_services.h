// SPDX-License-Identifier: MIT
// What quote-door adds to its host for the sysop: --file and --no-wait, a
// generator seeded soundly, and a line on standard error that says why a
// caller saw no quote.
#ifndef DOOR_SYSOP_SERVICES_H
#define DOOR_SYSOP_SERVICES_H

#include <string>
#include <vector>

#include "host/host_services.h"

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
  std::string file;                // the file of --file, or the one drawn of several, or empty
  std::string nothing_to_draw;     // why no file of several was left to draw from
  bool opened = false;             // the plug-in asked to open a file
  host_file *unrewound = nullptr;  // the file it holds and has read only once
  std::string unrewound_path;      // that file, as this system names it
  std::string unrewound_shown;     // and as the sysop does
};

// Installs, over the host's services, the watched file services, the sound
// seed and, with --no-wait, a key wait that returns at once. Of several
// --file, the one the plug-in reads is drawn here, and any left out of the
// draw is said on standard error. Home is the
// folder drive C: stands for, home_shown the sysop's name for it.
void install_sysop_services(DoorHost &host, const Options &options, const std::string &home,
                            const std::string &home_shown);

// Every folder whose quote files this run may read, for a sandbox to allow:
// each FILE of --check and --list and each --file's folder; else the folder
// of the plug-in's PATH, which drive C: (home) may stand in; else home.
std::vector<std::string> quote_file_folders(const Options &options, const std::string &home);

// The plug-in's operands: LABEL and PATH as given, or with --file the LABEL
// (default ORVA) and FileAlias.
std::vector<std::string> plugin_operands(const Options &options);

// Before the run: a lone LABEL that names a file was most likely meant as the
// quote file. After it: a path that the plug-in refused without opening it.
void explain_before_run(const Options &options);
void explain_after_run(const DoorHost &host, const Options &options);

}  // namespace door

#endif
