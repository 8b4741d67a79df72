// SPDX-License-Identifier: MIT
// The run's quote file served from its descriptor, and what a run says when
// it showed no quote.
#include "door/served_quote_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/diagnostics.h"
#include "common/file_access.h"
#include "common/home_drive.h"
#include "common/platform.h"
#include "common/strfile_index.h"
#include "door/door_host.h"
#include "door/quote_of_the_day.h"
#include "door/read_plan.h"
#include "host/contract_values.h"
#include "host/service_types.h"
#include "runtime/system.h"

namespace door {

namespace {

constexpr size_t PathLimit = PathSize - 1;  // the longest path the plug-in takes

DoorHost &self(void *host) { return runtime::host_of<DoorHost>(host); }

void say_nothing_shown(const std::string &what) { diagnose("no quote shown: " + what); }

}  // namespace

host_file *watched_open(void *host, const char *path, const char *mode) {
  DoorHost &door = self(host);
  const DoorSettings &settings = door.settings;
  QuoteFileWatch &watch = door.watch;
  watch.opened = true;
  if (!settings.none_left.empty() && std::string_view(path) == FileAlias) {
    say_nothing_shown(settings.none_left);
    return nullptr;
  }
  const PlannedFile *planned = door.served_file();
  if (!planned || !same_dos_path(path, planned->asked_as)) {
    // Only the file that the run opened before it was confined is served.
    diagnose(std::string(path) + ": refused: not the quote file of this run");
    return nullptr;
  }
  for (const std::string &note : planned->notes) diagnose(note);
  door.opened(*settings.served);
  std::string reason = planned->held.reason();
  // The plug-in would show strfile's binary index, escapes and all.
  std::string index =
      planned->held.fd() < 0 ? "" : strfile_index_reason(planned->held.fd(), planned->shown);
  if (!index.empty()) reason = index;
  host_file *file = nullptr;
  if (index.empty() && planned->held.fd() >= 0 && !std::strpbrk(mode, "wa+"))
    file = runtime::open_held_file(planned->held.fd(), planned->held.charset());
  if (!file) {
    bool home_file = std::string_view(path).starts_with(HomeDrive);
    if (home_file && reason == "not found")
      say_nothing_shown("no " + std::string(path + sizeof HomeDrive - 1) +
                        ", in any case, in the folder " + settings.home_shown);
    else
      say_nothing_shown(planned->shown + ": " + (reason.empty() ? "cannot be opened" : reason));
    return nullptr;
  }
  watch.unrewound = file;
  watch.unrewound_file = planned;
  watch.counter = {};
  watch.quote.reset();
  watch.remembered_among.reset();
  if (door.counts()) {
    install<HOST_READ_LINE>(door.table, counted_read_line);
    watch.joiner = {};
    std::optional<uint64_t> day;
    if (settings.day) day = day_key_of_file(*settings.day, planned->shown);
    const CallerMemory *caller =
        settings.caller && settings.caller->on() ? settings.caller : nullptr;
    watch.choice.emplace(ChoiceWays{.pick = settings.pick,
                                    .day = day,
                                    .caller = caller,
                                    .random_seed = runtime::system_seed(),
                                    .filtered = settings.filter != nullptr});
    watch.none_passes = nullptr;
  }
  return file;
}

// Once the quotes are counted, the plug-in's next loop over the file reads
// through the runtime's reader alone (it takes the slot anew for each loop),
// unless the file is to read as empty.
void watched_rewind(void *host, host_file *file) {
  DoorHost &door = self(host);
  if (door.watch.unrewound == file) {
    door.watch.unrewound = nullptr;
    if (door.watch.none_passes != file) install<HOST_READ_LINE>(door.table, door.read_line);
  }
  runtime::rewind_file(host, file);
}

char *counted_read_line(void *host, char *buffer, int size, host_file *file) {
  DoorHost &door = self(host);
  const QuoteFilter *filter = door.settings.filter;
  QuoteFileWatch &watch = door.watch;
  if (watch.none_passes == file) return nullptr;
  char *line = door.read_line(host, buffer, size, file);
  if (!line || watch.unrewound != file) return line;
  if (!filter) {
    // The line, its NUL and whatever follows lie within the buffer's size.
    watch.counter.take(quote_reading::kind_of(line, line + size));
    return line;
  }
  std::string_view text = quote_reading::text_of(line);
  quote_reading::LineKind kind = quote_reading::kind_of(text);
  watch.counter.take(kind);
  if (watch.joiner.take(kind, text)) watch.choice->take(filter->passes(watch.joiner.text()));
  return line;
}

std::optional<int32_t> chosen_draw(void *host) {
  DoorHost &door = self(host);
  QuoteFileWatch &watch = door.watch;
  const QuoteFilter *filter = door.settings.filter;
  // A filter's run shows no quote that the host has not chosen.
  if (!watch.unrewound || !watch.choice) return filter ? std::optional<int32_t>(0) : std::nullopt;
  if (!filter)
    watch.choice->take_all(watch.counter.count() - watch.choice->counted());
  else if (watch.joiner.finish())
    watch.choice->take(filter->passes(watch.joiner.text()));
  std::optional<size_t> chosen = watch.choice->chosen();
  if (!chosen && !filter) return std::nullopt;
  if (!chosen) {
    say_nothing_shown(watch.unrewound_file->shown + ": " +
                      door.settings.filter->none_passes(watch.choice->counted()));
    watch.none_passes = watch.unrewound;
    return 0;
  }
  if (watch.choice->way() == ChoiceWay::Remembered)
    watch.remembered_among =
        static_cast<uint32_t>(std::min<size_t>(watch.choice->qualifying(), UINT32_MAX));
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
  const HeldFile &held = watch.unrewound_file->held;
  int read_error = 0;
  if (runtime::system::rewind_file(held.fd()) &&
      quote_reading::count_quotes(held.fd(), held.charset(), read_error) == 0 && read_error == 0)
    say_nothing_shown(watch.unrewound_file->shown + ": no quote in it");
}

std::vector<std::string> plugin_operands(const std::vector<std::string> &operands,
                                         bool file_given) {
  if (!file_given) return operands;
  return {operands.empty() ? DefaultLabel : operands[0], FileAlias};
}

void explain_before_run(const std::vector<std::string> &operands, bool file_given,
                        const std::string &files_named) {
  if (operands.size() != 1 || (file_given && files_named.empty())) return;
  const std::string &label = operands[0];
  if (!is_regular_file(label)) return;
  if (file_given)
    diagnose(label + " is taken as the LABEL, not as a quote file: the quote files are those of " +
             files_named + "; to read " + label + " instead, give --file " + label);
  else
    diagnose(label + " is taken as the LABEL, not as the quote file: to read it, give --file " +
             label);
}

void explain_after_run(const DoorHost &host, const std::vector<std::string> &operands,
                       bool file_given) {
  if (host.watch.opened || operands.size() < 2 || file_given) return;
  if (operands[1].size() > PathLimit)
    say_nothing_shown(operands[1].substr(0, 40) + "...: a path over " + std::to_string(PathLimit) +
                      " characters, which the plug-in refuses; --file takes any length");
}

}  // namespace door
