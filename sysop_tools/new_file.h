// SPDX-License-Identifier: MIT
// A file's new content, written beside it under a temporary name and renamed
// over it in one step, so that a run never reads it half written and a failed
// or interrupted import leaves it as it was.
#ifndef SYSOP_TOOLS_NEW_FILE_H
#define SYSOP_TOOLS_NEW_FILE_H

#include <cstdio>
#include <string>
#include <string_view>

namespace door {

// The temporary file of a target NAME is ".NAME.import-" and six letters or
// digits, in the target's folder. One that a killed import left there, which
// no import holds open, is removed by the next import into that folder.
inline constexpr const char *TemporaryMark = ".import-";
inline constexpr size_t TemporarySuffix = 6;

// Whether name is of that form, for any NAME.
bool is_temporary_name(std::string_view name);
// Six letters or digits for a temporary file's name, from the system's
// random source (its creation is exclusive, so a clash is only tried again).
std::string random_suffix();

class NewFile {
 public:
  NewFile() = default;
  NewFile(const NewFile &) = delete;
  NewFile &operator=(const NewFile &) = delete;
  ~NewFile() { discard(); }

  // Makes the temporary file beside target, after the leftovers of killed
  // imports are removed. Refuses a target that is a symbolic link or not a
  // regular file, and a folder where no file can be made: false with the
  // reason in error. On POSIX, from here until commit or discard, SIGINT,
  // SIGTERM, SIGHUP and SIGPIPE remove the temporary file and end the
  // program with status 1 and interrupted said on standard error; a write
  // over the file-size limit fails instead of ending it.
  bool open(const std::string &target, const std::string &interrupted, std::string &error);
  std::FILE *stream() const { return stream_; }
  // Whether all that was written to stream() reached the file; then the file
  // is read again from its start through fd().
  bool written(std::string &error);
  int fd() const;
  // Gives the file the target's mode and, where this user may, its owner and
  // group (a new target 0644), writes it to disk and renames it over the
  // target. A line on what could not be kept goes to note.
  bool commit(std::string &note, std::string &error);
  // Removes the temporary file, unless committed.
  void discard();

  // Whether the target was there before.
  bool replaces() const { return replaces_; }

 private:
  std::string target_;
  std::string temporary_;  // its name in the folder; empty once renamed or removed
  std::FILE *stream_ = nullptr;
  bool replaces_ = false;
  // The target's folder, opened, and its old mode and owner (POSIX).
  int folder_ = -1;
  unsigned mode_ = 0644;
  long long owner_ = -1, group_ = -1;
};

}  // namespace door

#endif
