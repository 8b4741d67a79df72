// SPDX-License-Identifier: MIT
// The places of a run, opened with O_PATH however long their paths, and
// handed to the sandbox.
#include "door/confinement.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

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
  // The local time of the log's lines reads /etc/localtime once.
  tzset();
  sandbox::Places places;
  for (const std::string &place : readable_places(options, home))
    if (int fd = open_long(place, O_PATH | O_CLOEXEC); fd >= 0) places.readable.push_back(fd);
  bool lists = options.action == Action::Tool && options.tool == Tool::List;
  if (int fd = lists ? open_long(module, O_PATH | O_CLOEXEC) : -1; fd >= 0)
    places.loadable.push_back(fd);
  sandbox::confine(places);
  for (int fd : places.readable) close(fd);
  for (int fd : places.loadable) close(fd);
}

}  // namespace door
