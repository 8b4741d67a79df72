// SPDX-License-Identifier: MIT
// The files a run or a tool reads, worked out in one place.
#include "door/read_plan.h"

#include <cctype>
#include <string_view>
#include <utility>

#include "common/file_access.h"
#include "common/home_drive.h"
#include "common/platform.h"
#include "door/options.h"
#include "door/served_quote_file.h"
#include "host/contract_values.h"
#include "runtime/dos_path.h"
#include "runtime/system.h"

namespace door {

HeldFile::HeldFile(const std::string &path, std::optional<runtime::FileCharset> given) {
  fd_ = open_regular_file(path, reason_);
  // Said in more words when the name is a link to nothing; an error's path only.
  if (fd_ < 0) reason_ = why_unreadable(path);
  if (fd_ < 0) return;
  reason_.clear();
  charset_ = given ? runtime::CharsetVerdict{*given, runtime::CharsetReason::Given}
                   : runtime::charset_of_file(fd_);
}

HeldFile::HeldFile(HeldFile &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      charset_(other.charset_),
      reason_(std::move(other.reason_)) {}

HeldFile &HeldFile::operator=(HeldFile &&other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) runtime::system::close_file(fd_);
    fd_ = std::exchange(other.fd_, -1);
    charset_ = other.charset_;
    reason_ = std::move(other.reason_);
  }
  return *this;
}

HeldFile::~HeldFile() {
  if (fd_ >= 0) runtime::system::close_file(fd_);
}

namespace {

// How the sysop names a file of the home: by the home's own name; any other
// as the plug-in is given it.
std::string shown_name(const std::string &home, const std::string &home_shown,
                       const std::string &asked, const std::string &resolved) {
  if (asked.starts_with(HomeDrive) && !home.empty() && resolved.size() > home.size() &&
      resolved.starts_with(home) &&
      std::string_view(PathSeparators).find(resolved[home.size()]) != std::string::npos)
    return in_folder(home_shown, std::string_view(resolved).substr(home.size()));
  return asked;
}

// The one file of the home, or of PATH, found as the plug-in's drive C: maps it.
PlannedFile home_or_path_file(const std::string &asked, const std::string &home,
                              const std::string &home_shown) {
  runtime::DriveMap drives;
  drives[HomeDriveIndex] = home;
  std::vector<runtime::CaseClash> clashes;
  PlannedFile file;
  file.asked_as = asked;
  file.path = runtime::resolve_dos_path(asked, drives, &clashes);
  file.shown = shown_name(home, home_shown, asked, file.path);
  for (const runtime::CaseClash &clash : clashes)
    file.notes.push_back(file.shown + ": " + case_clash(clash));
  return file;
}

}  // namespace

ReadPlan plan_reads(const Options &options, const std::string &home, const std::string &home_shown,
                    const std::string &module) {
  ReadPlan plan;
  plan.module = module;
  plan.file_charset = options.file_charset;
  bool tool = options.action == Action::Tool;
  if (tool && tool_row(options.tool).reads == ToolReads::FortuneFiles) {
    plan.fortunes = {options.fortune};
    plan.fortunes.insert(plan.fortunes.end(), options.operands.begin(), options.operands.end());
    if (!options.into.empty()) {
      size_t slash = options.into.rfind('/');
      plan.writable_folder =
          slash == std::string::npos ? "." : options.into.substr(0, slash + (slash == 0));
    }
    return plan;
  }
  if (tool && !options.operands.empty()) {
    for (const std::string &file : options.operands)
      plan.quote_files.push_back({.path = file, .shown = file});
    return plan;
  }
  // Without a FILE, --check reads what a run reads, and says which settings chose it.
  if (tool) plan.configuration = options.configuration;
  if (!options.files.empty()) {
    for (const QuoteSource &source : options.files)
      plan.quote_files.push_back({.asked_as = tool ? "" : FileAlias,
                                  .path = source.path,
                                  .shown = source.path,
                                  .percent = source.percent});
    return plan;
  }
  bool path_given = !tool && options.operands.size() == 2;
  std::string asked = path_given ? options.operands[1] : std::string(HomeDrive) + DefaultFileName;
  // The plug-in refuses a longer path without opening it.
  if (asked.size() >= PathSize) return plan;
  plan.quote_files.push_back(home_or_path_file(asked, home, home_shown));
  if (tool) plan.quote_files.back().asked_as.clear();
  return plan;
}

void open_quote_files(ReadPlan &plan) {
  for (PlannedFile &file : plan.quote_files) file.held = HeldFile(file.path, plan.file_charset);
}

bool same_dos_path(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  auto folded = [](char c) {
    return c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  };
  for (size_t i = 0; i < a.size(); ++i)
    if (folded(a[i]) != folded(b[i])) return false;
  return true;
}

}  // namespace door
