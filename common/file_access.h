// SPDX-License-Identifier: MIT
// Opening a quote file of this system as the host does, and saying in words
// why it cannot be read.
#ifndef COMMON_FILE_ACCESS_H
#define COMMON_FILE_ACCESS_H

#include <string>
#include <string_view>

#include "runtime/dos_path.h"

namespace door {

// The reason for errno's value, in the words of the host's diagnostics.
std::string reason_of(int error);

// Opens the file at path, however long, for reading, when it is a regular
// file, as the host's open_file requires: a file read twice cannot be a
// FIFO or a device. Gives the descriptor, or -1 with the reason.
int open_regular_file(const std::string &path, std::string &reason);

// The file name in folder, with one separator ("/", on Windows a backslash) between
// them however either is written.
std::string in_folder(std::string folder, std::string_view name);

// What a diagnostic says of names that differ only in case.
std::string case_clash(const runtime::CaseClash &clash);

// Why the host cannot read the file at path, or empty when it can.
std::string why_unreadable(const std::string &path);

}  // namespace door

#endif
