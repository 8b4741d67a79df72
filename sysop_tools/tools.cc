// SPDX-License-Identifier: MIT
// --check, --list and --from-fortune: their files, their output and their
// exit statuses.
#include "sysop_tools/tools.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/diagnostics.h"
#include "common/file_access.h"
#include "common/home_drive.h"
#include "common/platform.h"
#include "host/contract_values.h"
#include "runtime/dos_path.h"
#include "runtime/plugin_loader.h"
#include "runtime/system.h"
#include "sysop_tools/check.h"
#include "sysop_tools/fortune.h"
#include "sysop_tools/list.h"

namespace door {

namespace {

struct QuoteFile {
  std::string path;   // as this system opens it
  std::string shown;  // as the sysop names it
};

// The FILEs or the --file list, or the QUOTES.DAT of the home that the
// plug-in would read, found without regard to case as it finds it.
std::vector<QuoteFile> quote_files_of(const ToolRun &run) {
  std::vector<QuoteFile> files;
  for (const std::string &file : run.files) files.push_back({file, file});
  if (!files.empty()) return files;
  runtime::DriveMap drives;
  drives[HomeDriveIndex] = run.home;
  std::vector<runtime::CaseClash> clashes;
  std::string path =
      runtime::resolve_dos_path(std::string(HomeDrive) + DefaultFileName, drives, &clashes);
  std::string shown = in_folder(run.home_shown, std::string_view(path).substr(run.home.size()));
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
  runtime::system::close_file(fd);
  if (status == CheckFailed) diagnose("--check " + file.shown + ": " + reason);
  return status;
}

// Each file in turn: the exit status is the worst of theirs.
int check(const ToolRun &run) {
  if (!run.configuration.empty()) std::printf("configuration: %s\n", run.configuration.c_str());
  int status = CheckClean;
  for (const QuoteFile &file : quote_files_of(run)) status = std::max(status, check_one(file));
  return written("--check") ? status : CheckFailed;
}

bool list_one(const QuoteFile &file, QuoteLister &lister) {
  std::string error;
  int fd = open_regular_file(file.path, error);
  if (fd < 0) {
    diagnose("--list " + file.shown + ": " + error);
    return false;
  }
  size_t listed = 0;
  bool read = lister.list(fd, listed, error);
  runtime::system::close_file(fd);
  if (!read)
    diagnose("--list " + file.shown + ": " + error);
  else if (listed == 0)
    diagnose("--list " + file.shown + ": no quote in it");
  return read && listed > 0;
}

// Several files are each headed by their name and numbered from 0, as --pick
// with that one --file counts.
int list(const ToolRun &run) {
  std::vector<QuoteFile> files = quote_files_of(run);
  bool listed = true;
  {
    QuoteLister lister(*run.plugin, {run.color, run.high_bytes}, stdout);
    for (const QuoteFile &file : files) {
      if (files.size() > 1) std::printf("=== %s ===\n", file.shown.c_str());
      listed = list_one(file, lister) && listed;
    }
  }
  return written("--list") && listed ? 0 : 1;
}

std::string plural(size_t count, const std::string &one, const std::string &many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// strfile's index, FILE.dat beside the fortune file FILE, starts with a
// binary header; no text holds a NUL byte.
constexpr size_t TextCheckBytes = 1024;

// The fortune file at path opened for reading, or -1 after saying why not.
int open_fortune_file(const std::string &path) {
  std::string reason;
  int fd = open_regular_file(path, reason);
  char start[TextCheckBytes];
  ptrdiff_t got = fd < 0 ? 0 : read_at(fd, start, sizeof start, 0);
  if (fd >= 0 && got > 0 && std::memchr(start, '\0', static_cast<size_t>(got))) {
    std::string text_file = path.ends_with(".dat") ? path.substr(0, path.size() - 4) : "";
    reason = "not text but binary, as strfile's index is: ";
    if (!text_file.empty() && is_regular_file(text_file))
      reason += "convert " + text_file + ", the fortune file of the same name";
    else
      reason += "convert the fortune file of the same name, without .dat";
    runtime::system::close_file(fd);
    fd = -1;
  }
  if (fd < 0) diagnose("--from-fortune " + path + ": " + reason);
  return fd;
}

std::string summary_of(const std::string &name, const FortuneReport &report) {
  std::string summary =
      name + ": " + plural(report.entries, "entry written as a quote", "entries written as quotes");
  if (report.skipped > 0) summary += ", " + std::to_string(report.skipped) + " without words left";
  summary += "; " + plural(report.notes, "note", "notes");
  if (report.non_ascii > 0)
    summary += "; " + plural(report.non_ascii, "entry holds", "entries hold") +
               " bytes past ASCII, copied as they are: for callers on code page 437, pass the "
               "quote file through iconv -f UTF-8 -t CP437//TRANSLIT";
  return summary;
}

// Every fortune file is opened and found to be text before anything is
// written, so that a wrong operand leaves no output behind.
int from_fortune(const ToolRun &run) {
  std::vector<int> fds;
  for (const std::string &path : run.fortunes) fds.push_back(open_fortune_file(path));
  bool opened = std::find(fds.begin(), fds.end(), -1) == fds.end();
  size_t entries = 0;
  bool read = true;
  for (size_t i = 0; opened && read && i < fds.size(); ++i) {
    FortuneReport report;
    int error = 0;
    read = convert_fortunes(fds[i], run.fortunes[i], stdout, stderr, report, error);
    if (!read) diagnose("--from-fortune " + run.fortunes[i] + ": " + reason_of(error));
    diagnose(summary_of(run.fortunes[i], report));
    entries += report.entries;
  }
  for (int fd : fds)
    if (fd >= 0) runtime::system::close_file(fd);
  if (opened && read && fds.size() > 1)
    diagnose("in all, " + plural(entries, "entry written as a quote", "entries written as quotes") +
             " from " + std::to_string(fds.size()) + " fortune files");
  return written("--from-fortune") && opened && read ? 0 : 1;
}

}  // namespace

int run_tool(const ToolRun &run) {
  write_bytes_as_they_are(stdout);
  switch (run.tool) {
    case Tool::Check:
      return check(run);
    case Tool::List:
      return list(run);
    case Tool::FromFortune:
      return from_fortune(run);
  }
  return 1;
}

}  // namespace door
