// SPDX-License-Identifier: MIT
// Where quote-door and what it runs are on a POSIX system: the program from
// /proc/self/exe, else argv[0] as the shell found it; its module and quotes
// beside it in the build tree, or at fixed places relative to it in an
// installed copy.
#include "door/locate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "host/contract_values.h"

// Plain system calls rather than std::filesystem: these run on every start,
// and the library's file system code is most of the program's size, which
// costs a door's run its start-up time and memory.
namespace door {

namespace {

bool exists(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The path with each "name/.." taken out, as the sysop is shown it; its
// folder is absolute and holds no symbolic link, as the program's own folder.
std::string without_dot_dots(const std::string &path) {
  std::string kept;
  for (size_t start = 1; start <= path.size();) {
    size_t end = std::min(path.find('/', start), path.size());
    std::string_view name = std::string_view(path).substr(start, end - start);
    if (name == "..")
      kept.erase(std::min(kept.rfind('/'), kept.size()));
    else if (!name.empty() && name != ".")
      kept.append("/").append(name);
    start = end + 1;
  }
  return kept.empty() ? "/" : kept;
}

std::string proc_self_exe() {
  std::string self(256, '\0');
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
    if (length < 0) return "";
    if (static_cast<size_t>(length) < self.size()) {
      self.resize(static_cast<size_t>(length));
      return self;
    }
    self.resize(self.size() * 2);
  }
}

bool executable_file(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// argv[0] as the shell found it: a name with a slash is a path, else the
// first match in PATH. Relative and empty entries of PATH, which would stand
// for the working directory, are passed over.
std::string from_argv0(const char *argv0) {
  if (!argv0 || !*argv0) return "";
  std::string name = argv0;
  if (name.find('/') != std::string::npos) {
    if (name.starts_with('/')) return name;
    char *cwd = getcwd(nullptr, 0);
    if (!cwd) return "";
    std::string absolute = std::string(cwd) + "/" + name;
    free(cwd);
    return absolute;
  }
  const char *path = getenv("PATH");
  std::string_view entries = path ? path : "";
  while (!entries.empty()) {
    size_t colon = std::min(entries.find(':'), entries.size());
    std::string folder(entries.substr(0, colon));
    entries.remove_prefix(std::min(colon + 1, entries.size()));
    if (folder.starts_with('/') && executable_file(folder + "/" + name)) return folder + "/" + name;
  }
  return "";
}

}  // namespace

std::string program_folder(const char *argv0) {
  std::string self = proc_self_exe();
  if (self.empty()) {
    // Symbolic links resolved, as /proc/self/exe gives it.
    char *real = realpath(from_argv0(argv0).c_str(), nullptr);
    if (!real) return "";
    self = real;
    free(real);
  }
  size_t slash = self.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : self.substr(0, slash);
}

std::string bundled_plugin(const std::string &folder) {
  std::string beside = folder + "/quote-plugin.so";
  std::string installed =
      without_dot_dots(folder + "/" QUOTE_DOOR_PLUGIN_FROM_BIN "/quote-plugin.so");
  return exists(beside) || !exists(installed) ? beside : installed;
}

std::string canonical_module(const std::string &path) {
  char *real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string canonical = real;
  free(real);
  return canonical;
}

std::string bundled_home(const std::string &folder) {
  std::string installed = without_dot_dots(folder + "/" QUOTE_DOOR_DATA_FROM_BIN);
  std::string name = std::string("/") + DefaultFileName;
  if (exists(folder + name) || !exists(installed + name)) return folder;
  return installed;
}

std::string default_config(const std::string &folder) {
  if (folder.empty() || exists(folder + "/quote-plugin.so")) return "";
  return without_dot_dots(folder + "/" QUOTE_DOOR_CONFIG_FROM_BIN "/quote-door.conf");
}

}  // namespace door
