// SPDX-License-Identifier: MIT
// The services that quote-door installs for the sysop, and the diagnostics of
// a run that showed no quote.
#include "door/sysop_services.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "common/diagnostics.h"
#include "common/file_access.h"
#include "door/door_host.h"
#include "door/options.h"
#include "door/quote_files.h"
#include "host/service_types.h"

namespace door {

namespace {

constexpr size_t PathLimit = 79;  // the longest path the plug-in takes
constexpr char HomePrefix[] = "C:\\";
constexpr char DefaultLabel[] = "ORVA";

DoorHost &self(void *host) { return runtime::host_of<DoorHost>(host); }

// The plug-in's 16-bit seed alone gives one of 65,536 sequences, the same for
// every run in the same second. Mixed with 32 bits of the system's random
// source (a clock in nanoseconds and the pid when it has none), runs started
// together pick independently, and a file of up to 2^31 quotes has each of
// them within reach. A seed_seq over more words would cost an eighth of a
// run on a small file, for nothing a pick can show.
void seed_soundly(void *host, uint16_t seed) {
  uint32_t entropy = 0;
  if (getrandom(&entropy, sizeof entropy, GRND_NONBLOCK) != sizeof entropy) {
    auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    entropy = static_cast<uint32_t>(now ^ (now >> 32)) ^ (static_cast<uint32_t>(getpid()) << 16);
  }
  self(host).generator.seed(entropy ^ (uint32_t{seed} * 0x9E3779B1u));
}

int no_key_wait(void *host) {
  self(host).screen.flush();
  return 0;
}

// How the sysop names the file the plug-in asked for: a file of the home by
// the home's own name, anything else as the plug-in gave it.
std::string shown_name(const QuoteFileWatch &watch, const std::string &path,
                       const std::string &resolved) {
  if (path.starts_with(HomePrefix) && resolved.starts_with(watch.home_folder + "/"))
    return in_folder(watch.home_shown, std::string_view(resolved).substr(watch.home_folder.size()));
  return path;
}

void say_nothing_shown(const std::string &what) { diagnose("no quote shown: " + what); }

host_file *watched_open(void *host, const char *path, const char *mode) {
  DoorHost &door = self(host);
  QuoteFileWatch &watch = door.watch;
  watch.opened = true;
  std::string reason;
  std::string system_path;
  std::string shown;
  host_file *file = nullptr;
  if (!watch.nothing_to_draw.empty() && std::string_view(path) == FileAlias) {
    say_nothing_shown(watch.nothing_to_draw);
    return nullptr;
  }
  if (!watch.file.empty() && std::string_view(path) == FileAlias) {
    // Opened here, however long, and handed to the runtime under a short name.
    shown = watch.file;
    int fd = open_regular_file(watch.file, reason);
    if (fd >= 0) {
      system_path = "/proc/self/fd/" + std::to_string(fd);
      file = runtime::open_file(host, system_path.c_str(), mode);
      if (!file) reason = why_unreadable(system_path);
      close(fd);
      system_path = watch.file;
    }
  } else {
    std::vector<runtime::CaseClash> clashes;
    system_path = runtime::resolve_dos_path(path, door.drives, &clashes);
    shown = shown_name(watch, path, system_path);
    for (const runtime::CaseClash &clash : clashes) diagnose(shown + ": " + case_clash(clash));
    file = runtime::open_file(host, path, mode);
    if (!file) reason = why_unreadable(system_path);
  }
  if (!file) {
    bool home_file = std::string_view(path).starts_with(HomePrefix);
    if (home_file && reason == "not found")
      say_nothing_shown("no " + std::string(path + sizeof HomePrefix - 1) +
                        ", in any case, in the folder " + watch.home_shown);
    else
      say_nothing_shown(shown + ": " + (reason.empty() ? "cannot be opened" : reason));
    return nullptr;
  }
  watch.unrewound = file;
  watch.unrewound_path = system_path;
  watch.unrewound_shown = shown;
  return file;
}

void watched_rewind(void *host, host_file *file) {
  if (self(host).watch.unrewound == file) self(host).watch.unrewound = nullptr;
  runtime::rewind_file(host, file);
}

// The plug-in reads a file again only when it holds a quote; one closed after
// a single reading is counted here, and said to be empty when it is.
void watched_close(void *host, host_file *file) {
  runtime::close_file(host, file);
  QuoteFileWatch &watch = self(host).watch;
  if (watch.unrewound != file) return;
  watch.unrewound = nullptr;
  std::string reason;
  int fd = open_regular_file(watch.unrewound_path, reason);
  if (fd < 0) return;
  int read_error = 0;
  if (count_quotes(fd, read_error) == 0 && read_error == 0)
    say_nothing_shown(watch.unrewound_shown + ": no quote in it");
  close(fd);
}

// The file the plug-in is handed for the --file list: one file as it is;
// of several, one drawn by its share after every file is counted.
void choose_quote_file(DoorHost &host, const std::vector<QuoteSource> &files) {
  QuoteFileWatch &watch = host.watch;
  if (files.size() == 1) watch.file = files[0].path;
  if (files.size() <= 1) return;
  QuoteDraw draw = count_for_draw(files);
  for (const std::string &note : draw.notes) diagnose(note);
  if (!draw.any()) {
    watch.nothing_to_draw =
        "none of the " + std::to_string(files.size()) + " quote files holds a quote";
    return;
  }
  seed_soundly(static_cast<runtime::Runtime *>(&host), 0);
  watch.file = files[weighted_choice(draw.weights, host.generator())].path;
}

}  // namespace

void install_sysop_services(DoorHost &host, const Options &options, const std::string &home,
                            const std::string &home_shown) {
  host.watch.home_folder = home;
  host.watch.home_shown = home_shown;
  choose_quote_file(host, options.files);
  install<HOST_OPEN_FILE>(host.table, watched_open);
  install<HOST_REWIND_FILE>(host.table, watched_rewind);
  install<HOST_CLOSE_FILE>(host.table, watched_close);
  install<HOST_SEED_RANDOM>(host.table, seed_soundly);
  if (options.no_wait) install<HOST_WAIT_KEY>(host.table, no_key_wait);
}

std::vector<std::string> quote_file_folders(const Options &options, const std::string &home) {
  auto folder_of = [](const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + (slash == 0));
  };
  std::vector<std::string> folders;
  bool tool = options.action == Action::Tool && options.tool != Tool::FromFortune;
  if (tool)
    for (const std::string &file : options.operands) folders.push_back(folder_of(file));
  for (const QuoteSource &source : options.files) folders.push_back(folder_of(source.path));
  if (!folders.empty()) return folders;
  if (!tool && options.operands.size() == 2) {
    runtime::DriveMap drives;
    drives['C' - 'A'] = home;
    return {folder_of(runtime::resolve_dos_path(options.operands[1], drives))};
  }
  return {home};
}

std::vector<std::string> plugin_operands(const Options &options) {
  if (options.files.empty()) return options.operands;
  return {options.operands.empty() ? DefaultLabel : options.operands[0], FileAlias};
}

void explain_before_run(const Options &options) {
  if (options.operands.size() != 1 || !options.files.empty()) return;
  const std::string &label = options.operands[0];
  struct stat info;
  if (stat(label.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    diagnose(label + " is taken as the LABEL, not as the quote file: to read it, give --file " +
             label);
}

void explain_after_run(const DoorHost &host, const Options &options) {
  if (host.watch.opened || options.operands.size() < 2 || !options.files.empty()) return;
  if (options.operands[1].size() > PathLimit)
    say_nothing_shown(options.operands[1].substr(0, 40) + "...: a path over " +
                      std::to_string(PathLimit) +
                      " characters, which the plug-in refuses; --file takes any length");
}

}  // namespace door
