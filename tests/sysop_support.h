// SPDX-License-Identifier: MIT
// What the tests of the sysop's tools share: quote-door run in a folder of
// quote files, and quote files made to measure.
#ifndef TESTS_SYSOP_SUPPORT_H
#define TESTS_SYSOP_SUPPORT_H

#include <string>
#include <vector>

#include "recording_host/shown.h"
#include "tests/program.h"
#include "tests/test_support.h"
#include "tests/tool_cases.h"

namespace sysop_support {

// Runs quote-door in folder with these arguments, standard input from /dev/null.
inline testing_support::Finished door_in(const testing_support::TempDir &folder,
                                         std::vector<std::string> args) {
  args.insert(args.begin(), QUOTE_DOOR_PATH);
  return testing_support::run_program(
      {.args = args, .input_from_dev_null = true, .cwd = folder.path().string()});
}

// As door_in, with standard output sent to /dev/full, where every write fails.
inline testing_support::Finished door_to_full_disk(const testing_support::TempDir &folder,
                                                   const std::string &args) {
  return testing_support::run_program(
      {.args = {"/bin/sh", "-c", "exec \"$0\" " + args + " >/dev/full", QUOTE_DOOR_PATH},
       .input_from_dev_null = true,
       .cwd = folder.path().string()});
}

// Address-space limits cannot work under AddressSanitizer, which reserves
// terabytes of shadow memory at start.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool UnderAddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool UnderAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif

// The quote a run showed, its words joined; "(no prompt)" and the output
// when the prompt is missing.
inline std::string shown(const testing_support::Finished &run) {
  if (!run.out.ends_with(recording::Prompt)) return "(no prompt) " + run.out;
  return recording::words_of(run.out.substr(0, run.out.size() - recording::Prompt.size()));
}

}  // namespace sysop_support

#endif
