// SPDX-License-Identifier: MIT
// DOS paths on Windows, whose file system takes "\" and "/" and matches names
// without regard to case itself: only a mapped drive's folder is put in.
#include "runtime/dos_path.h"

namespace runtime {

std::string resolve_names(const std::string &folder, std::string rest, std::vector<CaseClash> *) {
  if (folder.empty()) return rest;
  return folder + (rest.starts_with('\\') || rest.starts_with('/') ? "" : "\\") + rest;
}

}  // namespace runtime
