// SPDX-License-Identifier: MIT
// quote-door's services and its one table.
#include "door/door_host.h"

#include <unistd.h>

#include "caller_line/terminal.h"
#include "host/service_types.h"

namespace door {

namespace {

DoorHost &self(void *host) { return runtime::host_of<DoorHost>(host); }

void put_char(void *host, uint16_t c) { self(host).screen.put(static_cast<unsigned char>(c)); }

void put_string(void *host, const char *text) { self(host).screen.put(text); }

void set_color(void *host, uint8_t color) { self(host).screen.set_color(color); }

// The terminal gives single keys before the prompt shows, so that no key
// pressed as it appears is echoed. A BBS caller's keys from before the prompt
// are dropped before it shows, so that every key after it counts.
int wait_key(void *host) {
  DoorHost &door = self(host);
  log_run(door);
  const Line &line = door.connection.line();
  int reset_fd = door.screen.colored() && isatty(line.out) ? line.out : -1;
  KeyMode keys(line.in, line.door, reset_fd);
  if (line.door) door.connection.drop_typeahead();
  door.screen.flush();
  return door.connection.read_key();
}

// The label is the plug-in's name for itself, for the sysop's log.
int report_label(void *host, int, const char *label) {
  self(host).log.labelled(label);
  return 0;
}

int32_t next_random(void *host) {
  DoorHost &door = self(host);
  int32_t value = door.pick ? *door.pick : runtime::next_random(host);
  door.watch.drawn(value);
  return value;
}

}  // namespace

DoorHost::DoorHost(Screen &shown_on, Connection &caller, std::optional<int32_t> picked)
    : screen(shown_on), connection(caller), pick(picked) {
  runtime::install_runtime_services(table);
  install<HOST_PUT_CHAR>(table, put_char);
  install<HOST_PUT_STRING>(table, put_string);
  install<HOST_NEXT_RANDOM>(table, next_random);
  install<HOST_REPORT_LABEL>(table, report_label);
  install<HOST_WAIT_KEY>(table, wait_key);
  install<HOST_SET_COLOR>(table, set_color);
}

}  // namespace door
