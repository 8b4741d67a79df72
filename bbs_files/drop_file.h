// SPDX-License-Identifier: MIT
// The drop file a BBS writes for the caller before it starts the door:
// DOOR32.SYS or DOOR.SYS, told apart by their content.
#ifndef BBS_FILES_DROP_FILE_H
#define BBS_FILES_DROP_FILE_H

#include <optional>
#include <string>

namespace door {

struct DropFile {
  // The descriptor the caller is on (DOOR32.SYS comm type 1 or 2); none for
  // the standard streams.
  std::optional<int> descriptor;
  bool telnet = false;                    // the descriptor is a telnet socket (comm type 2)
  std::optional<long long> seconds_left;  // none when unknown
  bool ansi = false;                      // else plain ASCII
  std::string node;                       // empty when unknown
  std::string user;                       // the alias, else the name; empty when unknown
};

// Reads the drop file's text. A field that is missing or malformed counts as
// unknown; only DOOR32.SYS names a descriptor.
DropFile parse_drop_file(const std::string &text);

// Reads the drop file at path; false with the reason in error when it cannot
// be read.
bool read_drop_file(const std::string &path, DropFile &drop, std::string &error);

}  // namespace door

#endif
