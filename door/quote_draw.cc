// SPDX-License-Identifier: MIT
// Several quote files: their names, their shares of the draws, and the count
// of each that decides which one the plug-in is handed.
#include "door/quote_draw.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <numeric>

#include "common/diagnostics.h"
#include "common/file_access.h"
#include "common/platform.h"
#include "common/strfile_index.h"
#include "door/read_plan.h"
#include "quote_format/quote_reading.h"
#include "runtime/runtime.h"
#include "runtime/system.h"

namespace door {

namespace {

// What comes before the first "%:" is meant as a percentage when it starts
// with a digit, a sign, a dot or a blank and names no folder: "-5", "99.5",
// " 5", "0x10". "./5%:PATH" is a path.
bool meant_as_percent(std::string_view before) {
  return !before.empty() &&
         std::string_view("0123456789+-. \t").find(before[0]) != std::string_view::npos &&
         before.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

bool parse_quote_source(const std::string &given, QuoteSource &source, std::string &error) {
  source = {given, std::nullopt};
  size_t mark = given.find("%:");
  if (mark != std::string::npos && meant_as_percent(std::string_view(given).substr(0, mark))) {
    int percent = 0;
    // from_chars stops at the first character it cannot use, so a number counts as whole only when
    // it ends at the mark: 99.5 stops at the dot. It takes no leading + or blank, and 99999999999
    // comes back as out of range.
    auto [end, status] = std::from_chars(given.data(), given.data() + mark, percent);
    bool whole = status == std::errc() && end == given.data() + mark;
    if (!whole || percent < 1 || percent > 100) {
      error = "a percentage from 1 to 100, not " + given.substr(0, mark + 1);
      // The hint is left out when nothing but digits stands before the mark: 101% is a plain
      // number out of range, while 1e9% may be the beginning of a file name.
      if (given.find_first_not_of("0123456789") != mark)
        error += " (a whole number; a file whose name starts so is ./" + given + ")";
      return false;
    }
    source = {given.substr(mark + 2), percent};
  }
  if (source.path.empty()) error = "no quote file named";
  return !source.path.empty();
}

bool percentages_fit(const std::vector<QuoteSource> &sources, std::string &error) {
  int sum = 0;
  std::string figures;
  for (const QuoteSource &source : sources) {
    if (!source.percent) continue;
    sum += *source.percent;
    figures += (figures.empty() ? "" : " + ") + std::to_string(*source.percent) + "%";
  }
  if (sum <= 100) return true;
  error = "the quote files' percentages add up to " + std::to_string(sum) + "% (" + figures +
          "), over 100%";
  return false;
}

// Needs quotes in the order of sources and percentages that add up to 100 at most, else left would
// wrap around. With percentages 20, none, none and quotes 1, 3, 1, left is 80 and the unweighted
// quotes are 4, so the weights are 80, 240, 80: 20%, 60% and 20% of the draws.
std::vector<uint64_t> draw_weights(const std::vector<QuoteSource> &sources,
                                   const std::vector<uint64_t> &quotes) {
  uint64_t left = 100;  // the part of the files without a percentage
  uint64_t unweighted_quotes = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    if (sources[i].percent)
      left -= static_cast<uint64_t>(*sources[i].percent);
    else
      unweighted_quotes += quotes[i];
  }
  // Weighted files take percent × unweighted_quotes, each unweighted one
  // left × its quotes: the parts as percentages, in whole numbers.
  std::vector<uint64_t> weights(sources.size(), 0);
  uint64_t sum = 0;
  for (size_t i = 0; i < sources.size(); ++i) {
    // An empty file keeps weight 0, and since only the proportions count, its part passes to the
    // others.
    if (quotes[i] == 0) continue;
    // When no unweighted file holds a quote the factor is 1: percentages 20 and 30 give weights 20
    // and 30, which is 40% and 60% of the draws.
    if (!sources[i].percent)
      weights[i] = left * quotes[i];
    else
      weights[i] = static_cast<uint64_t>(*sources[i].percent) *
                   (unweighted_quotes > 0 ? unweighted_quotes : 1);
    sum += weights[i];
  }
  // Files can hold quotes and still have no part, when the percentages take all 100 and the files
  // with them are empty: 100, none, none with quotes 0, 1, 3 gives 0, 1, 3. If no file has a
  // quote, the weights stay 0.
  if (sum == 0)
    for (size_t i = 0; i < sources.size(); ++i) weights[i] = quotes[i];
  return weights;
}

size_t weighted_choice(const std::vector<uint64_t> &weights, uint64_t random) {
  uint64_t sum = std::accumulate(weights.begin(), weights.end(), uint64_t{0});
  // The remainder favours low points by at most sum / 2^64, some 1e-7 for a
  // trillion quotes: no draw can show it.
  uint64_t point = random % sum;
  // With weights 1, 0, 2, 1 and point 3, the point falls to 2, 2 and 0, which is below the last
  // weight, so index 3 is chosen. A weight of 0 is never chosen here, as no point is below 0.
  for (size_t i = 0; i < weights.size(); ++i) {
    if (point < weights[i]) return i;
    point -= weights[i];
  }
  return weights.size() - 1;  // not reached while the sum is not 0
}

bool QuoteDraw::any() const {
  for (uint64_t weight : weights)
    if (weight > 0) return true;
  return false;
}

QuoteDraw count_for_draw(const std::vector<PlannedFile> &files, const QuoteFilter *filter) {
  QuoteDraw draw;
  std::vector<uint64_t> quotes(files.size(), 0);
  std::vector<QuoteSource> sources;
  struct Seen {
    FileIdentity identity;
    const std::string &shown;
  };
  std::vector<Seen> seen;
  for (size_t i = 0; i < files.size(); ++i) {
    const PlannedFile &file = files[i];
    // Pushed before any continue, so that sources, quotes and files keep the same index for a file
    // that is left out.
    sources.push_back({file.path, file.percent});
    int fd = file.held.fd();
    if (fd < 0) {
      draw.notes.push_back(file.shown + ": " + file.held.reason() + "; left out of the draw");
      continue;
    }
    FileIdentity identity = identity_of(fd);
    auto same = std::find_if(seen.begin(), seen.end(),
                             [&](const Seen &other) { return other.identity == identity; });
    if (std::string index = strfile_index_reason(fd, file.shown); !index.empty()) {
      draw.notes.push_back(file.shown + ": " + index + "; left out of the draw");
      continue;
    }
    // The iterator must be used before seen grows, since push_back may move the elements.
    if (same != seen.end()) {
      draw.notes.push_back(file.shown + ": the same file as " + same->shown +
                           ", which is read once");
      continue;
    }
    seen.push_back({identity, file.shown});
    int read_error = 0;
    // A descriptor keeps its position between reads, so the count has to start from the beginning
    // again; this lets the same files be counted twice.
    if (runtime::system::rewind_file(fd))
      quotes[i] = filter ? count_passing(fd, file.held.charset(), *filter, read_error)
                         : quote_reading::count_quotes(fd, file.held.charset(), read_error);
    if (read_error != 0) {
      quotes[i] = 0;
      draw.notes.push_back(file.shown + ": " + reason_of(read_error) + "; left out of the draw");
    } else if (quotes[i] == 0 && filter) {
      draw.notes.push_back(file.shown + ": no quote in it passes " + filter->described() +
                           "; left out of the draw");
    } else if (quotes[i] == 0) {
      draw.notes.push_back(file.shown + ": no quote in it; left out of the draw");
    }
  }
  draw.weights = draw_weights(sources, quotes);
  return draw;
}

std::optional<size_t> draw_quote_file(const std::vector<PlannedFile> &files,
                                      const QuoteFilter *filter, std::string &none_left,
                                      std::optional<uint64_t> value) {
  // A single file is handed on uncounted, so even an empty or unopened one gives index 0 with no
  // note. For no files at all, none_left is not set.
  if (files.size() <= 1) return files.empty() ? std::nullopt : std::optional<size_t>(0);
  QuoteDraw draw = count_for_draw(files, filter);
  // The notes come out before the test for any file left, so the reasons are told even when the
  // draw fails. That test also keeps weighted_choice from dividing by a sum of 0.
  for (const std::string &note : draw.notes) diagnose(note);
  if (!draw.any()) {
    none_left = "none of the " + std::to_string(files.size()) + " quote files holds a quote";
    if (filter) none_left += " that passes " + filter->described();
    return std::nullopt;
  }
  if (value) return weighted_choice(draw.weights, *value);
  runtime::Generator random;
  random.seed(runtime::system_seed());
  return weighted_choice(draw.weights, random());
}

}  // namespace door
