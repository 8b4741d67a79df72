// SPDX-License-Identifier: MIT
// The settings of a run: the configuration file's, then the command line's
// over them. The file's keys are the options that the option table marks as
// keys, so that a new option becomes a key with no more code.
#ifndef DOOR_CONFIGURATION_H
#define DOOR_CONFIGURATION_H

#include <string>
#include <vector>

#include "door/config_file.h"
#include "door/options.h"

namespace door {

// Applies a configuration file's entries to options in file order, each key
// as its option with the value as on the command line, a flag's value yes or
// no; yes is also an optional value's option given alone, and no the --no-
// form of an option that has one. A key given twice counts as an option given twice: the last one wins,
// and each file adds to the quote files. Name is the file as the error names
// it: "NAME:LINE: message".
bool apply_config(const std::vector<ConfigEntry> &entries, const std::string &name,
                  Options &options, std::string &error);

// Reads the settings of a run from args, the arguments after the program's
// name: those of the configuration file (--config FILE; else default_config
// when that file exists; none with --no-config or an empty default_config),
// then the command line's over them, where a --no-FLAG turns off a flag of
// the file and a --file list replaces the file's. Options::configuration
// says which file was read. False with one line for the user in error;
// a command line's error ends in "(see --help)".
bool load_settings(const std::vector<std::string> &args, const std::string &default_config,
                   Options &options, std::string &error);

}  // namespace door

#endif
