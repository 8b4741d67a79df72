// SPDX-License-Identifier: MIT
// strfile's index told by its header.
#include "common/strfile_index.h"

#include "common/platform.h"

namespace door {

namespace {

// Five 32-bit numbers in network order, the first strfile's version (1 or
// 2), then the delimiter and three bytes of padding.
constexpr size_t HeaderSize = 24;

bool is_strfile_header(const unsigned char *header) {
  return header[0] == 0 && header[1] == 0 && header[2] == 0 && (header[3] == 1 || header[3] == 2) &&
         header[20] > ' ' && header[20] < 127 && header[21] == 0 && header[22] == 0 &&
         header[23] == 0;
}

}  // namespace

std::string strfile_index_reason(int fd, const std::string &path) {
  unsigned char header[HeaderSize];
  if (read_at(fd, reinterpret_cast<char *>(header), HeaderSize, 0) !=
          static_cast<ptrdiff_t>(HeaderSize) ||
      !is_strfile_header(header))
    return "";
  std::string text_file = path.ends_with(".dat") ? path.substr(0, path.size() - 4) : "";
  std::string reason = "strfile's index of a fortune file, not a quote file: ";
  if (!text_file.empty() && is_regular_file(text_file))
    return reason + "its text is " + text_file + ", which quote-door --from-fortune converts";
  return reason +
         "its text is the fortune file of the same name without .dat, which "
         "quote-door --from-fortune converts";
}

}  // namespace door
