// SPDX-License-Identifier: MIT
// The checks that both fuzz targets make on a run of the plug-in.
#ifndef FUZZ_CHECKS_H
#define FUZZ_CHECKS_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "recording_host/recording_host.h"
#include "recording_host/shown.h"

namespace fuzz_checks {

// The first fault of what every run must do, or null: return 0, close each file
// it opened once, and end with the prompt, its last "\n" sent after the one key.
inline const char *run_fault(const recording::RecordingHost &host, int result) {
  using recording::Event;
  if (result != 0) return "the entry did not return 0";
  if (host.open_files() != 0) return "a file opened was not closed";
  if (host.stray_closes() != 0) return "a file was closed that was not open";
  if (!host.screen().ends_with(recording::Prompt)) return "the screen does not end with the prompt";
  const auto &events = host.events();
  auto is_key = [](const Event &event) { return event.kind == Event::Key; };
  if (std::count_if(events.begin(), events.end(), is_key) != 1)
    return "the key was not waited for exactly once";
  if (events.size() < 2 || events.end()[-2].kind != Event::Key ||
      events.back() != Event{Event::String, 0, "\n"})
    return "the prompt's last event is not put_string(\"\\n\") after wait_key";
  return nullptr;
}

// Aborts with the fault on stderr, so that libFuzzer keeps the input.
inline void require_none(const char *fault) {
  if (!fault) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", fault);
  std::abort();
}

}  // namespace fuzz_checks

#endif
