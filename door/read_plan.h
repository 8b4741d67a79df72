// SPDX-License-Identifier: MIT
// What a run or a sysop's tool reads, decided once from the settings and the
// home: the run opens its quote files from it before it confines itself and
// serves the plug-in from those descriptors alone, the tools read its files,
// and the sandbox grants exactly what it names.
#ifndef DOOR_READ_PLAN_H
#define DOOR_READ_PLAN_H

#include <optional>
#include <string>
#include <vector>

#include "runtime/file_charset.h"

namespace door {

struct Options;

// A file opened for reading when it is a regular file, without waiting for a
// writer, and held open until this is destroyed; or the reason it is not.
// Its character set is the one given, else found from the whole file.
class HeldFile {
 public:
  HeldFile() = default;
  HeldFile(const std::string &path, std::optional<runtime::FileCharset> given);
  HeldFile(HeldFile &&other) noexcept;
  HeldFile &operator=(HeldFile &&other) noexcept;
  ~HeldFile();

  int fd() const { return fd_; }  // -1 when it is not open
  const std::string &reason() const { return reason_; }
  runtime::FileCharset charset() const { return charset_.charset; }
  const runtime::CharsetVerdict &charset_verdict() const { return charset_; }

 private:
  int fd_ = -1;
  runtime::CharsetVerdict charset_;
  std::string reason_ = "not opened";
};

// A quote file of the run or of a tool.
struct PlannedFile {
  // The DOS path the plug-in opens it by: the PATH operand, the home's
  // C:\QUOTES.DAT, or FileAlias for --file. Empty for a tool's file.
  std::string asked_as = {};
  std::string path = {};            // as this system opens it
  std::string shown = {};           // as the sysop names it, in messages and the log
  std::optional<int> percent = {};  // its share of the draws among several
  // Names found in another case on its way: one line each for standard error.
  std::vector<std::string> notes = {};
  HeldFile held = {};  // once open_quote_files has opened it
};

struct ReadPlan {
  // The quote files, in the order a run draws from them (each --file as
  // given, else the one file the plug-in is handed), or the FILEs of
  // --check and --list, or the home's QUOTES.DAT they read without one.
  std::vector<PlannedFile> quote_files;
  std::vector<std::string> fortunes;  // --from-fortune's FILEs, in order
  // --into's target's folder, where the import makes, writes and removes files; or empty.
  std::string writable_folder;
  std::string module;         // the module that the run or --list loads
  std::string configuration;  // the configuration file read, for --check to name; or empty
  std::optional<runtime::FileCharset> file_charset;  // the quote files', when the sysop says it
};

// The plan of the run or tool that options ask for. Home is the folder of
// the plug-in's drive C: as this system opens it (empty when no home is
// needed), home_shown that folder as the sysop named it. Names in another
// case are found here, as the plug-in's open would find them, so that
// nothing is listed later.
ReadPlan plan_reads(const Options &options, const std::string &home, const std::string &home_shown,
                    const std::string &module);

// Opens every quote file of the plan that a run reads.
void open_quote_files(ReadPlan &plan);

// Whether two DOS paths name the same file as DOS compares them: letters in
// any case, "\" and "/" alike.
bool same_dos_path(const std::string &a, const std::string &b);

}  // namespace door

#endif
