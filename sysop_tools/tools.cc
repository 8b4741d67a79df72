// SPDX-License-Identifier: MIT
// --check, --list and --from-fortune: their files, their output and their
// exit statuses.
#include "sysop_tools/tools.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/diagnostics.h"
#include "common/file_access.h"
#include "runtime/dos_path.h"
#include "runtime/plugin_loader.h"
#include "sysop_tools/check.h"
#include "sysop_tools/fortune.h"
#include "sysop_tools/list.h"

namespace door {

namespace {

constexpr char QuoteFileName[] = "QUOTES.DAT";

struct QuoteFile {
  std::string path;   // as this system opens it
  std::string shown;  // as the sysop names it
};

// The FILEs, the --file list, or the QUOTES.DAT of the home that the plug-in
// would read, found without regard to case as it finds it.
std::vector<QuoteFile> quote_files_of(const Options &options, const ToolPlaces &places) {
  std::vector<QuoteFile> files;
  for (const std::string &operand : options.operands) files.push_back({operand, operand});
  if (files.empty())
    for (const QuoteSource &source : options.files) files.push_back({source.path, source.path});
  if (!files.empty()) return files;
  runtime::DriveMap drives;
  drives['C' - 'A'] = places.home;
  std::vector<runtime::CaseClash> clashes;
  std::string path =
      runtime::resolve_dos_path(std::string("C:\\") + QuoteFileName, drives, &clashes);
  std::string shown =
      in_folder(places.home_shown, std::string_view(path).substr(places.home.size()));
  for (const runtime::CaseClash &clash : clashes) diagnose(shown + ": " + case_clash(clash));
  return {{path, shown}};
}

// Standard output once everything is written to it: false, said on stderr,
// when some of it could not be.
bool written(const char *tool) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  diagnose(std::string(tool) + ": cannot write to standard output: " + std::strerror(errno));
  return false;
}

int check_one(const QuoteFile &file) {
  std::string reason;
  int fd = open_regular_file(file.path, reason);
  if (fd < 0) {
    diagnose("--check " + file.shown + ": " + reason);
    return CheckFailed;
  }
  CheckStatus status = check_quote_file(fd, file.shown, stdout, reason);
  close(fd);
  if (status == CheckFailed) diagnose("--check " + file.shown + ": " + reason);
  return status;
}

// Each file in turn: the exit status is the worst of theirs.
int check(const Options &options, const ToolPlaces &places) {
  int status = CheckClean;
  for (const QuoteFile &file : quote_files_of(options, places))
    status = std::max(status, check_one(file));
  return written("--check") ? status : CheckFailed;
}

// The module is loaded for each file, since a listing ends by unloading it.
bool list_one(const QuoteFile &file, const ToolPlaces &places) {
  std::string error;
  runtime::Plugin plugin;
  if (!plugin.load(places.plugin, error)) {
    diagnose(error);
    return false;
  }
  int fd = open_regular_file(file.path, error);
  if (fd < 0) {
    diagnose("--list " + file.shown + ": " + error);
    return false;
  }
  bool read = list_quotes(fd, plugin, {places.color, places.utf8}, stdout, error);
  close(fd);
  if (!read) diagnose("--list " + file.shown + ": " + error);
  return read;
}

// Several files are each headed by their name and numbered from 0, as --pick
// with that one --file counts.
int list(const Options &options, const ToolPlaces &places) {
  std::vector<QuoteFile> files = quote_files_of(options, places);
  bool read = true;
  for (const QuoteFile &file : files) {
    if (files.size() > 1) std::printf("=== %s ===\n", file.shown.c_str());
    read = list_one(file, places) && read;
  }
  return written("--list") && read ? 0 : 1;
}

bool read_all(const std::string &path, std::string &bytes, std::string &reason) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = reason_of(errno);
    return false;
  }
  char buffer[64 * 1024];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) bytes.append(buffer, static_cast<size_t>(got));
  if (got < 0) reason = reason_of(errno);
  close(fd);
  return got == 0;
}

int from_fortune(const Options &options) {
  std::string bytes;
  std::string reason;
  if (!read_all(options.fortune, bytes, reason)) {
    diagnose("--from-fortune " + options.fortune + ": " + reason);
    return 1;
  }
  FortuneReport report = convert_fortunes(bytes, options.fortune, stdout, stderr);
  std::string summary =
      options.fortune + ": " + std::to_string(report.entries) + " entries written as quotes";
  if (report.skipped > 0) summary += ", " + std::to_string(report.skipped) + " without words left";
  summary += "; " + std::to_string(report.notes) + (report.notes == 1 ? " note" : " notes");
  if (report.non_ascii > 0)
    summary += "; " + std::to_string(report.non_ascii) +
               " entries hold bytes past ASCII, copied as they are: for callers on code page "
               "437, pass the quote file through iconv -f UTF-8 -t CP437//TRANSLIT";
  diagnose(summary);
  return written("--from-fortune") ? 0 : 1;
}

}  // namespace

bool is_tool(Action action) {
  return action == Action::Check || action == Action::List || action == Action::FromFortune;
}

int run_tool(const Options &options, const ToolPlaces &places) {
  switch (options.action) {
    case Action::Check:
      return check(options, places);
    case Action::List:
      return list(options, places);
    default:
      return from_fortune(options);
  }
}

}  // namespace door
