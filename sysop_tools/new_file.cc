// SPDX-License-Identifier: MIT
// What the new file does alike on every system; the rest is in
// new_file_posix.cc and new_file_windows.cc.
#include "sysop_tools/new_file.h"

#include <cerrno>

#include "common/file_access.h"
#include "runtime/system.h"

namespace door {

bool is_temporary_name(std::string_view name) {
  size_t mark = std::char_traits<char>::length(TemporaryMark);
  // The shortest match has one character of NAME, as ".a.import-abc123": 2 + 8 + 6 = 16 bytes.
  // Checking the length first also keeps the subtraction below from wrapping around.
  if (name.size() < 2 + mark + TemporarySuffix || !name.starts_with('.')) return false;
  std::string_view tail = name.substr(name.size() - mark - TemporarySuffix);
  if (!tail.starts_with(TemporaryMark)) return false;
  for (char c : tail.substr(mark))
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::string random_suffix() {
  constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[TemporarySuffix];
  // With no random bytes the suffix is fixed: 0, 7, 14, 21, 28, 35 give "ahov29", still a form
  // that is_temporary_name accepts.
  if (!runtime::system::fill_random(bytes, sizeof bytes))
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  std::string suffix;
  // Less one for the closing NUL, which sizeof counts: 36 letters, so byte 255 gives index 3, 'd'.
  for (unsigned char byte : bytes) suffix += Letters[byte % (sizeof Letters - 1)];
  return suffix;
}

int NewFile::fd() const { return stream_ ? fileno(stream_) : -1; }

bool NewFile::written(std::string &error) {
  // The flush comes before the rewind because reads through fd() bypass the stream's buffer;
  // ferror also catches a write that failed earlier.
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
    error = "cannot write " + temporary_ + ": " + reason_of(errno);
    return false;
  }
  if (!runtime::system::rewind_file(fd())) {
    error = "cannot read " + temporary_ + " again: " + reason_of(errno);
    return false;
  }
  return true;
}

}  // namespace door
