// SPDX-License-Identifier: MIT
// Fuzzes the quote file: any bytes as the file, with any random value and clock.
//
// The input is the random value (4 bytes, little-endian), the time (4 bytes,
// likewise) and then the quote file itself. Besides the screen's layout and
// colours, the words shown and the plug-in's buffer are checked against the
// hosts' reading of the file, which is apart from the plug-in's.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/checks.h"
#include "host/host_calls.h"
#include "quote_format/quote_reading.h"
#include "quotes/random_quote.h"
#include "recording_host/recording_host.h"

namespace {

using fuzz_checks::require_none;
using recording::Event;
using recording::words_of;

constexpr size_t Width = 78;  // the indent and 76 columns

// One file for the whole process, rewritten for each input: making a new one
// each time would cost more than the run it serves. It is unlinked at once and
// named through /proc, so that no end of the process, a crash or a kill
// included, leaves it behind.
class QuoteFile {
 public:
  QuoteFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quote-fuzz-XXXXXX").string();
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) require_none("cannot make the temporary quote file");
    unlink(pattern.c_str());
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  const std::string &path() const { return path_; }

  // Writes before it truncates: on ext4, truncating to nothing makes the next
  // close of the file, here the host's, wait for the disk.
  void write(const uint8_t *data, size_t size) {
    for (size_t done = 0; done < size;) {
      ssize_t wrote = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (wrote <= 0) require_none("cannot write the quote file");
      done += static_cast<size_t>(wrote);
    }
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0) require_none("cannot cut the quote file");
  }

 private:
  int fd_ = -1;
  std::string path_;
};

// Takes 4 bytes from the front of the input; missing ones count as 0.
int32_t take_int32(const uint8_t *&data, size_t &size) {
  uint32_t value = 0;
  for (int i = 0; i < 4 && size > 0; ++i, ++data, --size) value |= uint32_t{*data} << (8 * i);
  return static_cast<int32_t>(value);
}

// The quote file, and nothing else, is opened once, and opens.
const char *opened_fault(const recording::RecordingHost &host, const std::string &path) {
  int opens = 0;
  for (const Event &event : host.events()) {
    if (event.kind != Event::Open) continue;
    if (event.text != path) return "a file other than the quote file was opened";
    if (event.value != 1) return "the quote file did not open";
    ++opens;
  }
  return opens == 1 ? nullptr : "the quote file was not opened exactly once";
}

// The quote is what the screen shows before the prompt: lines under a
// two-space indent, no wider than Width unless one word fills it, in bright
// white first and in dark grey at most once, for the attribution.
const char *shown_fault(const recording::RecordingHost &host) {
  const auto &events = host.events();
  std::string screen = host.screen();
  std::string_view quote(screen);
  quote.remove_suffix(recording::Prompt.size());

  auto is_shown = [](const Event &event) {
    return event.kind == Event::Char || event.kind == Event::Color;
  };
  auto first = std::find_if(events.begin(), events.end(), is_shown);
  if (!quote.empty() && *first != Event{Event::Color, 15})
    return "the quote does not start in colour 15";
  auto is_grey = [](const Event &event) { return event == Event{Event::Color, 8}; };
  if (std::count_if(events.begin(), events.end(), is_grey) > 1)
    return "colour 8 was set more than once";

  if (!quote.empty() && !quote.ends_with('\n')) return "the quote does not end its last line";
  while (!quote.empty()) {
    std::string_view line = quote.substr(0, quote.find('\n'));
    quote.remove_prefix(line.size() + 1);
    if (!line.starts_with("  ")) return "a line of the quote lacks its indent";
    if (line.size() > Width && line.find(' ', 2) != std::string_view::npos)
      return "a line of several words is wider than 78 columns";
  }
  return nullptr;
}

// The quote the plug-in must leave in its buffer, by the hosts' own reading
// of the quote file, which the checker and the lister share: the file in its
// character set as code page 437, pieces as read_line hands them over, their
// kinds, the joining of the chosen quote. Empty when the file holds no quote.
std::string expected_quote(std::string_view file, int32_t random) {
  quote_reading::PieceReader reader(file, runtime::charset_of(file).charset);
  quote_reading::QuoteAssembler assembler;
  std::vector<std::string> quotes;
  quote_reading::Piece piece;
  while (reader.next(piece))
    if (assembler.take(piece)) quotes.push_back(assembler.quote().text);
  if (assembler.finish()) quotes.push_back(assembler.quote().text);
  if (quotes.empty()) return "";
  auto count = static_cast<long long>(quotes.size());
  return quotes[static_cast<size_t>((random % count + count) % count)];
}

// The plug-in's own buffer holds exactly that quote, byte for byte.
const char *buffer_fault(const std::string &expected) {
  if (expected.empty()) return nullptr;
  return expected == QuoteBuffer ? nullptr : "the quote buffer differs from the hosts' reading";
}

// Only a file with a quote draws, seeded from the clock; its quote is shown,
// word for word.
const char *quote_fault(const recording::RecordingHost &host, const std::string &expected,
                        int32_t time) {
  std::string screen = host.screen();
  std::string_view quote(screen);
  quote.remove_suffix(recording::Prompt.size());
  std::vector<uint16_t> seeds;
  if (!expected.empty()) seeds.push_back(static_cast<uint16_t>(time));
  if (host.seeds() != seeds) return "the generator was not seeded once from the clock per draw";
  if (quote.empty() != expected.empty())
    return "a quote was shown for a file without one, or none for one with";
  if (words_of(quote) != words_of(expected))
    return "the words shown are not those of the chosen quote";
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static QuoteFile file;
  int32_t random = take_int32(data, size);
  int32_t time = take_int32(data, size);
  file.write(data, size);
  std::string expected = expected_quote({reinterpret_cast<const char *>(data), size}, random);

  recording::RecordingHost host;
  std::string error;
  if (!host.adopt(&bbs_plugin_header, error)) require_none("the plug-in's header was refused");
  host.fix_random(random);
  host.fix_time(time);
  int result = host.run({"QUOTE", "L", file.path()});

  require_none(fuzz_checks::run_fault(host, result));
  require_none(opened_fault(host, file.path()));
  require_none(shown_fault(host));
  require_none(quote_fault(host, expected, time));
  require_none(buffer_fault(expected));
  return 0;
}
