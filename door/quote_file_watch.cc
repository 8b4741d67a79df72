// SPDX-License-Identifier: MIT
// --file's quote file served under a short name, and what a run says when it
// showed no quote.
#include "door/quote_file_watch.h"

#include <algorithm>
#include <cstdint>

#include "common/diagnostics.h"
#include "common/file_access.h"
#include "common/home_drive.h"
#include "common/platform.h"
#include "door/door_host.h"
#include "door/quote_files.h"
#include "host/contract_values.h"
#include "host/service_types.h"
#include "runtime/system.h"

namespace door {

namespace {

constexpr size_t PathLimit = PathSize - 1;  // the longest path the plug-in takes

DoorHost &self(void *host) { return runtime::host_of<DoorHost>(host); }

// How the sysop names the file the plug-in asked for: a file of the home by
// the home's own name, anything else as the plug-in gave it.
std::string shown_name(const DoorSettings &settings, const std::string &path,
                       const std::string &resolved) {
  if (path.starts_with(HomeDrive) && resolved.size() > settings.home.size() &&
      resolved.starts_with(settings.home) &&
      std::string_view(PathSeparators).find(resolved[settings.home.size()]) != std::string::npos)
    return in_folder(settings.home_shown, std::string_view(resolved).substr(settings.home.size()));
  return path;
}

// The kind of a line as read_line gave it, line end and all, by the rules of
// quote_reading::kind_of: told by its first character, for most lines.
quote_reading::LineKind kind_of_line(const char *line) {
  auto ends = [](char c) { return c == '\0' || c == '\n' || c == '\r'; };
  const char *at = line;
  while (*at == ' ') ++at;
  if (*at == '*') {
    do ++at;
    while (*at == ' ');
    return ends(*at) ? quote_reading::LineKind::Separator : quote_reading::LineKind::Text;
  }
  return at == line && ends(*at) ? quote_reading::LineKind::Empty : quote_reading::LineKind::Text;
}

void say_nothing_shown(const std::string &what) { diagnose("no quote shown: " + what); }

}  // namespace

host_file *watched_open(void *host, const char *path, const char *mode) {
  DoorHost &door = self(host);
  const DoorSettings &settings = door.settings;
  QuoteFileWatch &watch = door.watch;
  watch.opened = true;
  std::string reason;
  std::string system_path;
  std::string shown;
  host_file *file = nullptr;
  if (!settings.none_left.empty() && std::string_view(path) == FileAlias) {
    say_nothing_shown(settings.none_left);
    return nullptr;
  }
  if (!settings.file.empty() && std::string_view(path) == FileAlias) {
    // Opened here, however long, and handed to the runtime under a short name.
    shown = settings.file;
    int fd = open_regular_file(settings.file, reason);
    if (fd >= 0) {
      system_path = open_file_name(fd, settings.file);
      file = runtime::open_file(host, system_path.c_str(), mode);
      if (!file) reason = why_unreadable(system_path);
      runtime::system::close_file(fd);
      system_path = settings.file;
    }
  } else {
    std::vector<runtime::CaseClash> clashes;
    system_path = runtime::resolve_dos_path(path, door.drives, &clashes);
    shown = shown_name(settings, path, system_path);
    for (const runtime::CaseClash &clash : clashes) diagnose(shown + ": " + case_clash(clash));
    file = runtime::open_file(host, path, mode);
    if (!file) reason = why_unreadable(system_path);
  }
  door.log.opened(shown);
  if (!file) {
    bool home_file = std::string_view(path).starts_with(HomeDrive);
    if (home_file && reason == "not found")
      say_nothing_shown("no " + std::string(path + sizeof HomeDrive - 1) +
                        ", in any case, in the folder " + settings.home_shown);
    else
      say_nothing_shown(shown + ": " + (reason.empty() ? "cannot be opened" : reason));
    return nullptr;
  }
  watch.unrewound = file;
  watch.unrewound_path = system_path;
  watch.unrewound_shown = shown;
  watch.counter = {};
  watch.quote.reset();
  if (settings.filter) {
    watch.joiner = {};
    watch.choice.emplace(settings.pick, fresh_random_seed());
    watch.none_passes = nullptr;
  }
  return file;
}

void watched_rewind(void *host, host_file *file) {
  if (self(host).watch.unrewound == file) self(host).watch.unrewound = nullptr;
  runtime::rewind_file(host, file);
}

char *counted_read_line(void *host, char *buffer, int size, host_file *file) {
  const QuoteFilter *filter = self(host).settings.filter;
  QuoteFileWatch &watch = self(host).watch;
  if (watch.none_passes == file) return nullptr;
  char *line = runtime::read_line(host, buffer, size, file);
  if (!line || watch.unrewound != file) return line;
  if (!filter) {
    watch.counter.take(kind_of_line(line));
    return line;
  }
  std::string_view text = quote_reading::text_of(line);
  quote_reading::LineKind kind = quote_reading::kind_of(text);
  watch.counter.take(kind);
  if (watch.joiner.take(kind, text)) watch.choice->take(filter->passes(watch.joiner.text()));
  return line;
}

int32_t filtered_draw(void *host) {
  DoorHost &door = self(host);
  QuoteFileWatch &watch = door.watch;
  if (!watch.unrewound || !watch.choice) return 0;
  if (watch.joiner.finish()) watch.choice->take(door.settings.filter->passes(watch.joiner.text()));
  std::optional<size_t> chosen = watch.choice->chosen();
  if (!chosen) {
    say_nothing_shown(watch.unrewound_shown + ": " +
                      door.settings.filter->none_passes(watch.choice->counted()));
    watch.none_passes = watch.unrewound;
    return 0;
  }
  // next_random's values end at 2^31 - 1, and so do the quotes it can name.
  return static_cast<int32_t>(std::min<size_t>(*chosen, INT32_MAX));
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
  runtime::system::close_file(fd);
}

std::vector<std::string> plugin_operands(const std::vector<std::string> &operands,
                                         bool file_given) {
  if (!file_given) return operands;
  return {operands.empty() ? DefaultLabel : operands[0], FileAlias};
}

void explain_before_run(const std::vector<std::string> &operands, bool file_given) {
  if (operands.size() != 1 || file_given) return;
  const std::string &label = operands[0];
  if (is_regular_file(label))
    diagnose(label + " is taken as the LABEL, not as the quote file: to read it, give --file " +
             label);
}

void explain_after_run(const DoorHost &host, const std::vector<std::string> &operands) {
  if (host.watch.opened || operands.size() < 2 || !host.settings.file.empty() ||
      !host.settings.none_left.empty())
    return;
  if (operands[1].size() > PathLimit)
    say_nothing_shown(operands[1].substr(0, 40) + "...: a path over " + std::to_string(PathLimit) +
                      " characters, which the plug-in refuses; --file takes any length");
}

}  // namespace door
