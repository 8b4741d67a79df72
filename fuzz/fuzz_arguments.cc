// SPDX-License-Identifier: MIT
// Fuzzes what the host hands the entry: argc, the argv strings and the host directory.
//
// The input is argc (2 bytes, little-endian, signed) and then, split at NUL
// bytes, the host directory and the argv strings. Missing strings are empty;
// there are always at least three, since the plug-in reads argv[1] and argv[2]
// by argc alone, and argc is passed as it comes, even past them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/checks.h"
#include "host/contract_values.h"
#include "host/host_calls.h"
#include "plugin/run.h"
#include "recording_host/recording_host.h"

namespace {

using fuzz_checks::require_none;
using recording::Event;

constexpr size_t MinimumArguments = 3;

std::vector<std::string> split_at_nul(std::string_view rest) {
  std::vector<std::string> parts;
  while (!rest.empty()) {
    std::string_view part = rest.substr(0, rest.find('\0'));
    parts.emplace_back(part);
    rest.remove_prefix(std::min(part.size() + 1, rest.size()));
  }
  return parts;
}

// The label is the one given, argv[1] or "ORVA", cut to LabelSize - 1 characters.
const char *label_fault(const recording::RecordingHost &host, const std::string &given) {
  const Event *label = nullptr;
  for (const Event &event : host.events()) {
    if (event.kind != Event::Label) continue;
    if (label) return "the label was reported more than once";
    label = &event;
  }
  if (!label) return "no label was reported";
  if (label->text.size() > LabelSize - 1) return "the label reported is longer than 13 characters";
  if (!given.starts_with(label->text)) return "the label reported is not a prefix of the one given";
  if (label->text.size() != std::min(given.size(), size_t{LabelSize - 1}))
    return "the label reported was cut shorter than it need be";
  return nullptr;
}

// A path that fits in PathSize - 1 characters is opened whole, once; a longer
// one is not opened at all, since a cut one could name another file.
const char *path_fault(const recording::RecordingHost &host, const std::string &expected) {
  const Event *open = nullptr;
  for (const Event &event : host.events()) {
    if (event.kind != Event::Open) continue;
    if (open) return "more than one file was opened";
    open = &event;
  }
  bool fits = expected.size() <= PathSize - 1;
  if (!open) return fits ? "no file was opened for a path that fits" : nullptr;
  if (open->text.size() > PathSize - 1) return "the path opened is longer than 79 characters";
  if (!fits) return "a path too long was opened cut";
  if (open->text != expected) return "the path opened is not the one given";
  return nullptr;
}

// Argv[2], or the quote file in the host directory, after a "\" when the
// directory does not end in one already.
std::string expected_path(int argc, std::span<const std::string> args,
                          const std::string &directory) {
  if (argc > 2) return args[2];
  bool separator = !directory.empty() && !directory.ends_with('\\');
  return directory + (separator ? "\\" : "") + "QUOTES.DAT";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  auto argc = static_cast<int16_t>(data[0] | data[1] << 8);
  std::vector<std::string> parts =
      split_at_nul({reinterpret_cast<const char *>(data) + 2, size - 2});
  parts.resize(std::max(parts.size(), 1 + MinimumArguments));
  const std::string &directory = parts[0];
  std::span<const std::string> args(parts.begin() + 1, parts.end());
  std::vector<const char *> argv;
  for (const std::string &arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);

  recording::RecordingHost host;
  std::string error;
  if (!host.adopt(&bbs_plugin_header, error)) require_none("the plug-in's header was refused");
  host.set_directory(directory);
  int result = host.run(argc, argv.data());

  require_none(fuzz_checks::run_fault(host, result));
  require_none(label_fault(host, argc > 1 ? args[1] : "ORVA"));
  require_none(path_fault(host, expected_path(argc, args, directory)));
  return 0;
}
