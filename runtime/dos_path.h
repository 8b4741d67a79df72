// SPDX-License-Identifier: MIT
// DOS paths on this system: "\" separates folders, a drive letter may stand
// for a folder of the host's, and names match without regard to case.
#ifndef RUNTIME_DOS_PATH_H
#define RUNTIME_DOS_PATH_H

#include "runtime/host_side.h"

#include <array>
#include <string>
#include <vector>

namespace runtime {

// The folder each drive letter stands for; an empty entry is not mapped.
using DriveMap = std::array<std::string, 26>;

// A name that matched, without regard to case, several entries of its folder.
struct CaseClash {
  std::string folder;
  std::string name;                  // as the DOS path gave it
  std::vector<std::string> matches;  // in byte order; the first is taken
};

// The file of this system that a DOS path names. "\" and "/" both separate
// folders. A mapped drive ("C:" or "c:") is replaced by its folder. Each name
// that does not exist exactly is matched without regard to case, as DOS does:
// where several entries match, the first in byte order, each noted in clashes
// when given; where nothing matches, the name is kept as given.
std::string resolve_dos_path(const std::string &path, const DriveMap &drives,
                             std::vector<CaseClash> *clashes = nullptr);

// The system's part of that: the file that rest names within folder (a
// mapped drive's), or as it stands when folder is empty.
std::string resolve_names(const std::string &folder, std::string rest,
                          std::vector<CaseClash> *clashes);

}  // namespace runtime

#endif
