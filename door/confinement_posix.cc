// SPDX-License-Identifier: MIT
// The places of a run, opened with O_PATH however long their paths, and
// handed to the sandbox.
#include "door/confinement.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "common/home_drive.h"
#include "common/long_path.h"
#include "door/quote_files.h"
#include "runtime/dos_path.h"
#include "sandbox/sandbox.h"

namespace door {

namespace {

std::string folder_of(const std::string &path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + (slash == 0));
}

// The quote files a run or a tool may read, as this system names them.
std::vector<std::string> quote_files(const Options &options, const std::string &home) {
  if (options.action == Action::Tool && options.tool == Tool::FromFortune) {
    std::vector<std::string> fortunes = {options.fortune};
    fortunes.insert(fortunes.end(), options.operands.begin(), options.operands.end());
    return fortunes;
  }
  std::vector<std::string> files;
  if (options.action == Action::Tool) files = options.operands;
  if (files.empty())
    for (const QuoteSource &source : options.files) files.push_back(source.path);
  if (!files.empty()) return files;
  runtime::DriveMap drives;
  drives[HomeDriveIndex] = home;
  bool path_given = options.action == Action::Run && options.operands.size() == 2;
  return {runtime::resolve_dos_path(path_given ? options.operands[1] : "C:\\QUOTES.DAT", drives)};
}

std::vector<std::string> names_of(const std::string &path) {
  std::vector<std::string> names;
  for (size_t start = 0; start <= path.size();) {
    size_t end = std::min(path.find('/', start), path.size());
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// The folders whose entries the plug-in's open of its PATH lists, to match a
// name given in another case, as the runtime's resolution walks them.
std::vector<std::string> listed_folders(const Options &options, const std::string &home) {
  if (options.action != Action::Run || options.operands.size() != 2 || !options.files.empty())
    return {};
  runtime::DriveMap drives;
  drives[HomeDriveIndex] = home;
  const std::string &path = options.operands[1];
  std::string given = path;
  if (path.size() >= 2 && std::toupper(static_cast<unsigned char>(path[0])) == HomeDrive[0] &&
      path[1] == ':')
    given = home + "/" + path.substr(2);
  std::replace(given.begin(), given.end(), '\\', '/');
  std::string resolved = runtime::resolve_dos_path(path, drives);
  std::vector<std::string> as_given = names_of(given), as_found = names_of(resolved);
  std::vector<std::string> folders;
  std::string walked = resolved.starts_with('/') ? "/" : "";
  for (size_t i = 0; i < as_found.size() && as_given.size() == as_found.size(); ++i) {
    if (as_given[i] != as_found[i]) folders.push_back(walked.empty() ? "." : walked);
    walked += as_found[i] + "/";
  }
  return folders;
}

// Each quote file's folder and, for a link, its target's folder, where a read through it ends.
std::vector<std::string> readable_places(const Options &options, const std::string &home) {
  std::vector<std::string> places;
  if (!home.empty()) places.push_back(home);
  for (const std::string &file : quote_files(options, home)) {
    places.push_back(folder_of(file));
    if (char *target = realpath(file.c_str(), nullptr)) {
      places.push_back(folder_of(target));
      free(target);
    }
  }
  return places;
}

}  // namespace

void confine(const Options &options, const std::string &home, const std::string &module) {
  if (options.no_sandbox) return;
  // The local time of the log's lines reads /etc/localtime, once and now.
  if (!options.log.empty()) tzset();
  sandbox::Places places;
  for (const std::string &place : readable_places(options, home))
    if (int fd = open_long(place, O_PATH | O_CLOEXEC); fd >= 0) places.readable.push_back(fd);
  for (const std::string &folder : listed_folders(options, home))
    if (int fd = open_long(folder, O_PATH | O_CLOEXEC); fd >= 0) places.listable.push_back(fd);
  bool lists = options.action == Action::Tool && options.tool == Tool::List;
  if (int fd = lists ? open_long(module, O_PATH | O_CLOEXEC) : -1; fd >= 0)
    places.loadable.push_back(fd);
  // --into makes its new file beside the target and renames it over it there.
  if (int fd = options.into.empty() ? -1 : open_long(folder_of(options.into), O_PATH | O_CLOEXEC);
      fd >= 0)
    places.writable.push_back(fd);
  sandbox::confine(places);
  for (int fd : places.readable) close(fd);
  for (int fd : places.loadable) close(fd);
  for (int fd : places.listable) close(fd);
  for (int fd : places.writable) close(fd);
}

}  // namespace door
