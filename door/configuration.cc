// SPDX-License-Identifier: MIT
// The configuration file's keys applied by the option table, and the order in
// which the file and the command line set a run's options.
#include "door/configuration.h"

#include "common/platform.h"

namespace door {

namespace {

// Only rows marked as keys are offered, so the hint for a mistyped key never names an option that
// the file would refuse.
std::vector<std::string_view> config_keys() {
  std::vector<std::string_view> keys;
  for (const OptionRow &row : option_rows())
    if (row.config_key) keys.push_back(row.name);
  return keys;
}

bool parse_command_line(const std::vector<std::string> &args, Options &options,
                        std::string &error) {
  if (parse_options(args, options, error)) return true;
  error += " (see --help)";
  return false;
}

}  // namespace

bool apply_config(const std::vector<ConfigEntry> &entries, const std::string &name,
                  Options &options, std::string &error) {
  for (const ConfigEntry &entry : entries) {
    std::string at = name + ":" + std::to_string(entry.line) + ": ";
    bool negated = false;
    // The table is searched with the key written as an option, so no-utf8 finds the row of utf8
    // with negated set, and is refused below as unknown.
    const OptionRow *row = find_option("--" + entry.key, negated);
    if (row && !negated && !row->config_key) {
      error = at + "'" + entry.key + "' is an option of the command line only, not a key";
      return false;
    }
    if (!row || negated) {
      error = at + "unknown key '" + entry.key + "'; the closest key is '" +
              std::string(closest_word(entry.key, config_keys())) + "'";
      return false;
    }
    // yes and no are a flag's, and an optional value's: the option alone, or
    // its --no- form.
    bool yes = entry.value == "yes", no = entry.value == "no";
    bool optional = row->operand == Operand::Optional || row->operand == Operand::Joined;
    // The option goes without a value here: utf8 = no becomes --no-utf8. Where a row takes a value
    // and is not negatable, no is passed on as that value.
    bool alone = row->operand == Operand::None || (optional && yes) || (row->negatable && no);
    std::string failed;
    bool applied = false;
    if (!alone)
      applied = apply_option(*row, entry.key, false, &entry.value, options, failed);
    else if (yes || no)
      applied = apply_option(*row, entry.key, no, nullptr, options, failed);
    // A flag given another word, as in utf8 = true, reaches neither call above, so failed is still
    // empty and gets its text here.
    if (!applied && failed.empty())
      failed = "invalid value '" + entry.value + "' for '" + entry.key + "': yes or no";
    // Entries before the failing one stay applied to options.
    if (!applied) {
      error = at + failed;
      return false;
    }
  }
  return true;
}

bool load_settings(const std::vector<std::string> &args, const std::string &default_config,
                   Options &options, std::string &error) {
  // The command line is parsed twice: alone first, to learn which file to read and what it
  // overrides, then over the file's settings.
  Options given;
  if (!parse_command_line(args, given, error)) return false;
  if (given.action == Action::Help) {
    options = std::move(given);
    return true;
  }
  if (given.no_config && !given.config.empty()) {
    error = "--config and --no-config do not go together (see --help)";
    return false;
  }
  // Filled apart from options, which a failure therefore leaves untouched.
  Options settings;
  // Stays empty when no file is to be read. An absent default is no error, but an absent --config
  // file is.
  std::string path = given.config;
  if (given.no_config)
    settings.configuration = "none (--no-config)";
  else if (path.empty() && default_config.empty())
    settings.configuration = "none (a build tree reads none by default; --config FILE names one)";
  else if (path.empty() && nothing_at(default_config))
    settings.configuration = "none (no " + default_config + ")";
  else if (path.empty())
    path = default_config;
  if (!path.empty()) {
    std::vector<ConfigEntry> entries;
    if (!read_config_file(path, entries, error) || !apply_config(entries, path, settings, error))
      return false;
    settings.configuration = path;
    // The last home line is the one named, but the first file line.
    for (const ConfigEntry &entry : entries)
      if (entry.key == "home")
        settings.home_named = path + ":" + std::to_string(entry.line) + ": home";
      else if (entry.key == "file" && settings.files_named.empty())
        settings.files_named = path + ":" + std::to_string(entry.line) + ": file";
  }
  // The second parse adds to the list, so without this a file's a and b with --file c would give
  // all three.
  if (!given.files.empty()) {
    settings.files.clear();
    settings.files_named.clear();
  }
  // Otherwise a home from the command line would still be named by the file's line.
  if (!given.home.empty()) settings.home_named = given.home_named;
  // This can fail where the first parse passed: --pick 1 is fine alone, but not with two quote
  // files from the configuration.
  if (!parse_command_line(args, settings, error)) return false;
  options = std::move(settings);
  return true;
}

}  // namespace door
