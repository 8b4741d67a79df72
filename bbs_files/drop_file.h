// SPDX-License-Identifier: MIT
// The drop file a BBS writes for the caller before it starts the door:
// DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT, told apart by the file's
// name, else by its content.
#ifndef BBS_FILES_DROP_FILE_H
#define BBS_FILES_DROP_FILE_H

#include <optional>
#include <string>
#include <vector>

namespace door {

enum class DropFormat { Door32, DoorSys, DorInfo, Chain };

// The format's conventional name, as messages give it.
const char *format_name(DropFormat format);
// The format a sysop names on the command line: DOOR32.SYS, DOOR.SYS,
// DORINFO.DEF or CHAIN.TXT, or those names without the extension, in any case.
std::optional<DropFormat> format_called(const std::string &word);

// Lists of every format, for the help and messages:
// "DOOR32.SYS, DOOR.SYS, DORINFO.DEF or CHAIN.TXT", the names format_called takes;
std::string format_names();
// "DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT", as the files are named;
std::string drop_file_names();
// "DOOR32.SYS's socket or serial descriptor": the lines a drop file can name
// beside the standard streams.
std::string drop_file_lines();

struct DropFile {
  DropFormat format = DropFormat::DoorSys;
  // The descriptor the caller is on (DOOR32.SYS comm type 1 or 2); none for
  // the standard streams.
  std::optional<int> descriptor;
  bool telnet = false;                    // the descriptor is a telnet socket (comm type 2)
  std::optional<long long> seconds_left;  // none when unknown
  bool ansi = false;                      // else plain ASCII
  std::string node;                       // empty when unknown
  std::string user;                       // the alias, else the name; empty when unknown
};

// The format that a file's conventional name (DOOR32.SYS, DOOR.SYS,
// DORINFOn.DEF, DORINFO.DEF, DORINFO.n or CHAIN.TXT, in any case) stands for;
// with DORINFO the node the name holds goes to node.
std::optional<DropFormat> format_by_name(const std::string &path, std::string &node);
// The formats whose signs the text shows: usually one, none for a file of no
// format, two for a CHAIN.TXT that also reads as a DOOR32.SYS.
std::vector<DropFormat> formats_by_content(const std::string &text);

// Reads the text as a drop file of this format. A field that is missing or
// malformed counts as unknown, bar DOOR32.SYS's comm type and descriptor:
// false with the reason in error when they are not numbers it can use.
// Without reads_line the caller's line is known otherwise (--connect), and
// DOOR32.SYS's descriptor is not read: it may be -1.
bool parse_drop_file(const std::string &text, DropFormat format, DropFile &drop, std::string &error,
                     bool reads_line = true);

// Reads the drop file at path, in the format named (by --dropfile-format),
// else the one its name or content says; false with one line naming the file
// in error when it cannot be read or placed.
bool read_drop_file(const std::string &path, std::optional<DropFormat> named, DropFile &drop,
                    std::string &error, bool reads_line = true);

}  // namespace door

#endif
