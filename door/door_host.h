// The host that quote-door is: the shared runtime, with the screen and the
// keyboard of the caller at this terminal or on this door's stdio.
#ifndef DOOR_DOOR_HOST_H
#define DOOR_DOOR_HOST_H

#include <optional>

#include "door/screen.h"
#include "door/sysop_services.h"
#include "runtime/runtime.h"

namespace door {

struct DoorHost : runtime::Runtime {
  DoorHost(Screen &screen, int keyboard, std::optional<int32_t> pick);

  Screen &screen;
  int keyboard;                 // the descriptor the key comes from
  std::optional<int32_t> pick;  // what next_random returns, when set
  host_service table[HOST_SERVICE_COUNT];
  QuoteFileWatch watch;  // what the plug-in did with its quote file
};

}  // namespace door

#endif
