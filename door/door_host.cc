// quote-door's services and its one table.
#include "door/door_host.h"

#include "door/keyboard.h"
#include "host/service_types.h"

namespace door {

namespace {

DoorHost &self(void *host) { return runtime::host_of<DoorHost>(host); }

void put_char(void *host, uint16_t c) { self(host).screen.put(static_cast<unsigned char>(c)); }

void put_string(void *host, const char *text) { self(host).screen.put(text); }

void set_color(void *host, uint8_t color) { self(host).screen.set_color(color); }

// The terminal gives single keys before the prompt shows, so that no key
// pressed as it appears is echoed.
int wait_key(void *host) {
  KeyWait wait(self(host).keyboard);
  self(host).screen.flush();
  return wait.read_key();
}

// The label is the plug-in's name for itself in a BBS's logs; a door has none.
int report_label(void *, int, const char *) { return 0; }

int32_t next_random(void *host) {
  return self(host).pick ? *self(host).pick : runtime::next_random(host);
}

}  // namespace

DoorHost::DoorHost(Screen &shown_on, int keys_from, std::optional<int32_t> picked)
    : screen(shown_on), keyboard(keys_from), pick(picked) {
  runtime::install_runtime_services(table);
  install<HOST_PUT_CHAR>(table, put_char);
  install<HOST_PUT_STRING>(table, put_string);
  install<HOST_NEXT_RANDOM>(table, next_random);
  install<HOST_REPORT_LABEL>(table, report_label);
  install<HOST_WAIT_KEY>(table, wait_key);
  install<HOST_SET_COLOR>(table, set_color);
}

}  // namespace door
