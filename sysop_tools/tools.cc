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
#include "common/platform.h"
#include "common/strfile_index.h"
#include "quote_format/quote_filter.h"
#include "runtime/plugin_loader.h"
#include "runtime/system.h"
#include "sysop_tools/check.h"
#include "sysop_tools/fortune.h"
#include "sysop_tools/list.h"
#include "sysop_tools/new_file.h"

namespace door {

namespace {

// Standard output once everything is written to it: false, said on stderr,
// when some of it could not be.
bool written(const char *tool) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  diagnose(std::string(tool) + ": cannot write to standard output: " + std::strerror(errno));
  return false;
}

// The file's character set: as the sysop says, else by the rule.
runtime::CharsetVerdict charset_of(int fd, const ToolRun &run) {
  if (run.file_charset) return {*run.file_charset, runtime::CharsetReason::Given};
  return runtime::charset_of_file(fd);
}

int check_one(const QuoteFile &file, const ToolRun &run) {
  std::string reason;
  int fd = open_regular_file(file.path, reason);
  if (fd < 0) {
    diagnose("--check " + file.shown + ": " + reason);
    return CheckFailed;
  }
  if (std::string index = strfile_index_reason(fd, file.path); !index.empty()) {
    diagnose("--check " + file.shown + ": " + index);
    runtime::system::close_file(fd);
    return CheckFailed;
  }
  CheckStatus status =
      check_quote_file(fd, file.shown, charset_of(fd, run), stdout, reason, run.filter);
  runtime::system::close_file(fd);
  if (status == CheckFailed) diagnose("--check " + file.shown + ": " + reason);
  return status;
}

std::string plural(size_t count, const std::string &one, const std::string &many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Why a file of this many quotes listed none.
std::string none_listed(const ToolRun &run, size_t quotes) {
  if (quotes == 0) return "no quote in it";
  std::string held = plural(quotes, "quote", "quotes");
  if (run.pick && static_cast<size_t>(*run.pick) >= quotes)
    return "no quote " + std::to_string(*run.pick) + " in it, which holds " + held +
           ", numbered from 0";
  if (run.pick)
    return "quote " + std::to_string(*run.pick) + " does not pass " + run.filter->described();
  return run.filter->none_passes(quotes);
}

bool list_one(const QuoteFile &file, const ToolRun &run, QuoteLister &lister) {
  std::string error;
  int fd = open_regular_file(file.path, error);
  if (fd < 0) {
    diagnose("--list " + file.shown + ": " + error);
    return false;
  }
  if (std::string index = strfile_index_reason(fd, file.path); !index.empty()) {
    diagnose("--list " + file.shown + ": " + index);
    runtime::system::close_file(fd);
    return false;
  }
  ListCounts counts;
  runtime::FileCharset charset = charset_of(fd, run).charset;
  bool read = true;
  if (run.remembered.empty()) {
    read = lister.list(fd, {run.filter, run.pick, charset}, counts, error);
  } else if (!file.next_note.empty()) {
    std::printf("%s: %s\n", file.shown.c_str(), file.next_note.c_str());
    counts.listed = 1;
  } else {
    // The caller's next quotes, each by its number, in the caller's order.
    for (size_t number : file.next)
      read = read && runtime::system::rewind_file(fd) &&
             lister.list(fd, {nullptr, static_cast<int32_t>(number), charset}, counts, error);
  }
  runtime::system::close_file(fd);
  if (!read)
    diagnose("--list " + file.shown + ": " + error);
  else if (counts.listed == 0)
    diagnose("--list " + file.shown + ": " + none_listed(run, counts.quotes));
  return read && counts.listed > 0;
}

// strfile's index, FILE.dat beside the fortune file FILE, starts with a
// binary header; no text holds a NUL byte.
constexpr size_t TextCheckBytes = 1024;

// The fortune file at path opened for reading, or -1 after saying why not,
// the line ending in kept.
int open_fortune_file(const std::string &path, const std::string &kept) {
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
  if (fd < 0) diagnose("--from-fortune " + path + ": " + reason + kept);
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

class FortuneFiles {
 public:
  // Each opened and found to be text, or said why not.
  FortuneFiles(const std::vector<std::string> &paths, const std::string &kept) {
    for (const std::string &path : paths) fds_.push_back(open_fortune_file(path, kept));
  }
  ~FortuneFiles() {
    for (int fd : fds_)
      if (fd >= 0) runtime::system::close_file(fd);
  }
  FortuneFiles(const FortuneFiles &) = delete;
  FortuneFiles &operator=(const FortuneFiles &) = delete;

  bool opened() const { return std::find(fds_.begin(), fds_.end(), -1) == fds_.end(); }
  const std::vector<int> &fds() const { return fds_; }

 private:
  std::vector<int> fds_;
};

// The collections in code page 437, in a new file beside run.into that is
// checked, and renamed over it only when it holds quotes; one line sums the
// import up.
int import_fortunes(const ToolRun &run, const FortuneFiles &files, const std::string &kept) {
  NewFile file;
  auto refused = [&](const std::string &why) {
    file.discard();
    diagnose("--into " + run.into + ": " + why + kept);
    return 1;
  };
  std::string error;
  if (!files.opened()) return 1;
  if (!file.open(run.into, program_name() + ": --into " + run.into + ": interrupted" + kept, error))
    return refused(error);
  size_t entries = 0, notes = 0;
  runtime::Cp437Counts cp437;
  for (size_t i = 0; i < files.fds().size(); ++i) {
    const std::string &name = run.fortunes[i];
    FortuneReport report;
    int read_error = 0;
    if (!convert_fortunes(files.fds()[i], name, file.stream(), stderr, report, read_error,
                          &cp437)) {
      file.discard();
      if (read_error == EILSEQ)
        diagnose("--from-fortune " + name + ":" + std::to_string(report.bad_utf8_line) +
                 ": not UTF-8 from byte " + std::to_string(report.bad_utf8_at + 1) +
                 " of the line (iconv -f ITS-CHARSET -t UTF-8 converts the file)" + kept);
      else
        diagnose("--from-fortune " + name + ": " + reason_of(read_error) + kept);
      return 1;
    }
    entries += report.entries + report.skipped;
    notes += report.notes;
  }
  if (!file.written(error)) return refused(error);
  CheckCounts counts;
  // Written in code page 437, whatever its bytes would pass for.
  runtime::CharsetVerdict written_in{runtime::FileCharset::Cp437, runtime::CharsetReason::Given};
  if (check_quote_file(file.fd(), run.into, written_in, stderr, error, nullptr, &counts) ==
      CheckFailed)
    return refused("cannot read the new quotes again: " + error);
  if (counts.quotes == 0) return refused("the fortune files hold no quote to put in place");
  if (run.strict && counts.warnings > 0)
    return refused(plural(counts.warnings, "warning", "warnings") + " above, and --strict");
  std::string note;
  if (!file.commit(note, error)) return refused(error);
  if (!note.empty()) diagnose("--into " + run.into + ": " + note);
  std::string summary = run.into + ": " + plural(entries, "fortune", "fortunes") + " in, " +
                        plural(counts.quotes, "quote", "quotes") + " written; " +
                        plural(cp437.stood_in, "character", "characters") + " stood in for";
  if (cp437.unknown > 0) summary += ", " + std::to_string(cp437.unknown) + " of them by \"?\"";
  summary +=
      "; " + plural(notes, "note", "notes") + "; " + plural(counts.warnings, "warning", "warnings");
  std::printf("%s\n", summary.c_str());
  return written("--from-fortune") ? 0 : 1;
}

}  // namespace

// Each file in turn: the exit status is the worst of theirs.
int check_files(const ToolRun &run) {
  if (!run.configuration.empty()) std::printf("configuration: %s\n", run.configuration.c_str());
  if (!run.memory.empty()) std::printf("%s\n", run.memory.c_str());
  int status = CheckClean;
  for (const QuoteFile &file : run.files) status = std::max(status, check_one(file, run));
  return written("--check") ? status : CheckFailed;
}

// Several files are each headed by their name and numbered from 0, as --pick
// with that one --file counts.
int list_files(const ToolRun &run) {
  bool listed = true;
  {
    QuoteLister lister(*run.plugin, {run.color, run.high_bytes}, stdout);
    for (const QuoteFile &file : run.files) {
      if (run.files.size() > 1) std::printf("=== %s ===\n", file.shown.c_str());
      listed = list_one(file, run, lister) && listed;
    }
  }
  return written("--list") && listed ? 0 : 1;
}

// Every fortune file is opened and found to be text before anything is
// written, so that a wrong operand leaves no output behind.
int from_fortune(const ToolRun &run) {
  // Each line of a failed import says that the file is as it was.
  const std::string kept = run.into.empty() ? "" : "; " + run.into + " is left as it was";
  FortuneFiles files(run.fortunes, kept);
  if (!run.into.empty()) return import_fortunes(run, files, kept);
  const std::vector<int> &fds = files.fds();
  bool opened = files.opened();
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
  if (opened && read && fds.size() > 1)
    diagnose("in all, " + plural(entries, "entry written as a quote", "entries written as quotes") +
             " from " + std::to_string(fds.size()) + " fortune files");
  return written("--from-fortune") && opened && read ? 0 : 1;
}

std::string tool_names() {
  std::string names;
  size_t count = std::size(ToolRows);
  for (size_t i = 0; i < count; ++i)
    names += (i == 0 ? "" : i + 1 == count ? " and " : ", ") + std::string("--") + ToolRows[i].name;
  return names;
}

int run_tool(const ToolRun &run) {
  write_bytes_as_they_are(stdout);
  return tool_row(run.tool).run(run);
}

}  // namespace door
