// SPDX-License-Identifier: MIT
// The files of a tool, opened with O_PATH however long their paths, and
// handed to the sandbox; a run's are open already.
#include "door/confinement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "common/long_path.h"
#include "door/options.h"
#include "door/read_plan.h"
#include "sandbox/sandbox.h"

namespace door {

namespace {

// What a tool opens by name once confined: each of its files itself, never
// its folder. A folder named as a file may be listed, so that the tool can
// say what it is, and nothing beneath it is read.
void grant_tool_files(const ReadPlan &plan, sandbox::Places &places) {
  std::vector<std::string> paths = plan.fortunes;
  for (const PlannedFile &file : plan.quote_files) paths.push_back(file.path);
  for (const std::string &path : paths) {
    int fd = open_long(path, O_PATH | O_CLOEXEC);
    if (fd < 0) continue;  // nothing there: the tool says so as it would unconfined
    struct stat info;
    bool folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    (folder ? places.listable : places.readable).push_back(fd);
  }
}

}  // namespace

void confine(const Options &options, const ReadPlan &plan, LineHandle own_socket) {
  if (options.no_sandbox) return;
  // The local time of the log's lines reads /etc/localtime, once and now.
  if (!options.log.empty()) tzset();
  sandbox::Places places;
  places.own_socket = static_cast<int>(own_socket);
  if (options.action == Action::Tool) grant_tool_files(plan, places);
  // --into makes its new file beside the target and renames it over it there.
  if (!plan.writable_folder.empty())
    if (int fd = open_long(plan.writable_folder, O_PATH | O_CLOEXEC); fd >= 0)
      places.writable.push_back(fd);
  sandbox::confine(places);
  for (int fd : places.readable) close(fd);
  for (int fd : places.listable) close(fd);
  for (int fd : places.writable) close(fd);
}

std::string describe_confinement(const Options &options) {
  if (options.no_sandbox)
    return "sandbox: no_new_privs off by --no-sandbox; Landlock off by --no-sandbox; seccomp off "
           "by --no-sandbox\n";
  return sandbox::describe();
}

}  // namespace door
