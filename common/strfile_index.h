// SPDX-License-Identifier: MIT
// strfile's index: the binary FILE.dat that fortune reads beside its text
// file FILE, and which is no quote file, whatever its name.
#ifndef COMMON_STRFILE_INDEX_H
#define COMMON_STRFILE_INDEX_H

#include <string>

namespace door {

// When the file open on fd starts with strfile's header, what it is and the
// fortune file beside it to convert instead, for "PATH: reason"; else empty.
// The descriptor's position is left as it was.
std::string strfile_index_reason(int fd, const std::string &path);

}  // namespace door

#endif
