// SPDX-License-Identifier: MIT
// quote-door's services and its one table.
#include "door/door_host.h"

#include "caller_line/terminal.h"
#include "common/diagnostics.h"
#include "host/service_types.h"

namespace door {

namespace {

DoorHost &self(void *host) { return runtime::host_of<DoorHost>(host); }

void put_char(void *host, uint16_t c) { self(host).screen.put(static_cast<unsigned char>(c)); }

void put_string(void *host, const char *text) { self(host).screen.put(text); }

int32_t next_random(void *host) {
  DoorHost &door = self(host);
  std::optional<int32_t> chosen = chosen_draw(host);
  int32_t value = chosen               ? *chosen
                  : door.settings.pick ? *door.settings.pick
                                       : runtime::next_random(host);
  door.watch.drawn(value);
  return value;
}

// The plug-in's 16-bit seed alone gives one of 65,536 sequences, the same for
// every run in the same second: it is mixed with the system's seed, whose
// halves are folded into 32 bits.
void seed_random(void *host, uint16_t seed) {
  uint64_t system = runtime::system_seed();
  auto entropy = static_cast<uint32_t>(system ^ (system >> 32));
  self(host).generator.seed(entropy ^ (uint32_t{seed} * 0x9E3779B1u));
}

// The label is the plug-in's name for itself, for the sysop's log: the one it
// was handed, when what it reports is that cut to fit its buffer.
int report_label(void *host, int, const char *label) {
  const std::string &given = self(host).settings.label;
  std::string_view reported = label;
  bool cut = reported.size() == LabelSize - 1 && given.size() > reported.size() &&
             given.starts_with(reported);
  self(host).labelled(cut ? given : std::string(reported));
  return 0;
}

// The terminal gives single keys before the prompt shows, so that no key
// pressed as it appears is echoed. A BBS caller's keys from before the prompt
// are dropped before it shows, so that every key after it counts. The prompt
// is the line being written as the wait begins: on a narrow screen, centred.
int wait_key(void *host) {
  DoorHost &door = self(host);
  door.write_log();
  const Line &line = door.connection.line();
  LineHandle reset =
      door.screen.colored() && line_system::is_terminal(line.out) ? line.out : NoLine;
  KeyMode keys(line.in, line.door, reset);
  if (line.door) door.connection.drop_typeahead();
  door.screen.centre_line();
  door.screen.flush();
  return door.connection.read_key();
}

// --no-wait: the prompt shows, and the run goes on at once.
int return_at_once(void *host) {
  self(host).write_log();
  self(host).screen.centre_line();
  self(host).screen.flush();
  return 0;
}

void set_color(void *host, uint8_t color) { self(host).screen.set_color(color); }

}  // namespace

DoorHost::DoorHost(Screen &shown_on, Connection &caller, DoorSettings set_to)
    : screen(shown_on), connection(caller), settings(std::move(set_to)) {
  runtime::install_runtime_services(table);
  install<HOST_OPEN_FILE>(table, watched_open);
  // Only a run that logs or chooses the quote itself counts them, line by
  // line, through the runtime's reader for this processor.
  read_line = service<HOST_READ_LINE>(table);
  if (counts()) install<HOST_READ_LINE>(table, counted_read_line);
  install<HOST_CLOSE_FILE>(table, watched_close);
  install<HOST_PUT_CHAR>(table, put_char);
  install<HOST_PUT_STRING>(table, put_string);
  install<HOST_REWIND_FILE>(table, watched_rewind);
  install<HOST_NEXT_RANDOM>(table, next_random);
  install<HOST_SEED_RANDOM>(table, seed_random);
  install<HOST_REPORT_LABEL>(table, report_label);
  install<HOST_WAIT_KEY>(table, settings.no_wait ? return_at_once : wait_key);
  install<HOST_SET_COLOR>(table, set_color);
  log.start(settings.log, settings.node, settings.user);
}

void DoorHost::report_to(SupervisorLink *link) {
  supervisor_ = link;
  install<HOST_READ_LINE>(table, counted_read_line);
}

bool DoorHost::counts() const { return settings.counts() || supervisor_; }

// The supervisor writes the label it handed and the file as the sysop named
// it, whatever the plug-in says.
void DoorHost::labelled(const std::string &label) {
  if (supervisor_)
    supervisor_->labelled();
  else
    log.labelled(label);
}

void DoorHost::opened(size_t index) {
  if (supervisor_)
    supervisor_->opened(index);
  else
    log.opened((*settings.files)[index].shown);
}

void DoorHost::write_log() {
  // The supervisor moves the caller's order on, with the line.
  if (supervisor_) {
    supervisor_->shown(watch.quote, watch.quote ? watch.remembered_among.value_or(0) : 0);
    watch.remembered_among.reset();
    return;
  }
  std::string error;
  if (!log.write(watch.quote, error)) diagnose(error);
  remember_shown();
}

// The caller's order moves on once, with the log's line.
void DoorHost::remember_shown() {
  if (!settings.caller || !watch.remembered_among || !watch.quote) return;
  std::string error;
  if (!settings.caller->advance(*watch.remembered_among, error)) diagnose(error);
  watch.remembered_among.reset();
}

}  // namespace door
