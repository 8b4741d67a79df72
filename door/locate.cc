// SPDX-License-Identifier: MIT
// The build tree keeps everything beside the program; an installed copy
// keeps the module and the quotes at fixed places relative to it. The
// program's own folder comes from locate_posix.cc or locate_windows.cc.
#include "door/locate.h"

#include <sys/stat.h>

#include <algorithm>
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

// The path with each "name/.." taken out; folder is absolute and holds no
// symbolic link, as the program's own folder.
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

}  // namespace

std::string bundled_plugin(const std::string &folder) {
  std::string beside = folder + "/quote-plugin.so";
  std::string installed = folder + "/" QUOTE_DOOR_PLUGIN_FROM_BIN "/quote-plugin.so";
  return exists(beside) || !exists(installed) ? beside : installed;
}

std::string bundled_home(const std::string &folder) {
  std::string installed = folder + "/" QUOTE_DOOR_DATA_FROM_BIN;
  std::string name = std::string("/") + DefaultFileName;
  if (exists(folder + name) || !exists(installed + name)) return folder;
  return installed;
}

std::string default_config(const std::string &folder) {
  if (folder.empty() || exists(folder + "/quote-plugin.so")) return "";
  return without_dot_dots(folder + "/" QUOTE_DOOR_CONFIG_FROM_BIN "/quote-door.conf");
}

}  // namespace door
