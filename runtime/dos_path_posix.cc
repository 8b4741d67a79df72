// SPDX-License-Identifier: MIT
// DOS paths on a POSIX system: "\" made "/", and each name that does not
// exist as given matched without regard to case.
#include "runtime/dos_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

namespace runtime {

namespace {

bool exists(const std::string &path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of folder whose name equals name without regard to case, or name.
// Of several, the first in byte order, so that the choice does not hang on
// the order in which the folder lists them.
std::string match_name(const std::string &folder, const std::string &name,
                       std::vector<CaseClash> *clashes) {
  DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return name;
  std::vector<std::string> matches;
  while (const dirent *entry = readdir(dir))
    if (strcasecmp(entry->d_name, name.c_str()) == 0) matches.push_back(entry->d_name);
  closedir(dir);
  if (matches.empty()) return name;
  std::sort(matches.begin(), matches.end());
  if (matches.size() > 1 && clashes) clashes->push_back({folder, name, matches});
  return matches.front();
}

}  // namespace

std::string resolve_names(const std::string &folder, std::string rest,
                          std::vector<CaseClash> *clashes) {
  std::string resolved = folder.empty() ? "" : folder + "/";
  std::replace(rest.begin(), rest.end(), '\\', '/');
  resolved += rest;
  if (exists(resolved)) return resolved;

  // Walk the names, matching each missing one in its folder. Past a name that
  // matches nothing there is no folder left to look in.
  std::string walked = resolved.starts_with('/') ? "/" : "";
  bool searching = true;
  size_t start = 0;
  while (start <= resolved.size()) {
    size_t end = std::min(resolved.find('/', start), resolved.size());
    std::string name = resolved.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    std::string candidate = walked + name;
    if (searching && !exists(candidate)) {
      name = match_name(walked, name, clashes);
      candidate = walked + name;
      searching = exists(candidate);
    }
    walked = candidate + (end < resolved.size() ? "/" : "");
  }
  return walked;
}

}  // namespace runtime
