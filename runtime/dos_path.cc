// SPDX-License-Identifier: MIT
// Resolution of DOS paths to files of this system: the drive letters here,
// the names in dos_path_posix.cc or dos_path_windows.cc.
#include "runtime/dos_path.h"

#include <cctype>

namespace runtime {

std::string resolve_dos_path(const std::string &path, const DriveMap &drives,
                             std::vector<CaseClash> *clashes) {
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    const std::string &folder = drives[std::toupper(static_cast<unsigned char>(path[0])) - 'A'];
    if (!folder.empty()) return resolve_names(folder, path.substr(2), clashes);
  }
  return resolve_names("", path, clashes);
}

}  // namespace runtime
