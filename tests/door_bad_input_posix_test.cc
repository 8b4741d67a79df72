// SPDX-License-Identifier: MIT
// quote-door on bad quote files, paths and homes that only POSIX has: devices,
// FIFOs, symbolic links, names of any bytes, and homes deeper than one call
// of the system takes. Each run still ends with the prompt.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/door_bad_input.h"
#include "tests/test_support.h"

namespace bad_input {

namespace {

using namespace std::chrono_literals;

// Makes nested folders in dir up to a path of exactly length characters, with a quote file in
// the last. Each folder is made from an open descriptor of the one before, since the whole path is
// longer than the system takes in one call; each name stays under its 255-byte limit.
std::string deep_home(const TempDir &dir, size_t length, const std::string &quotes) {
  std::string path = dir.path().string();
  int at = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (at >= 0 && path.size() < length) {
    size_t left = length - path.size();
    size_t name_size = left <= 201 ? left - 1 : (left == 202 ? 150 : 200);  // never leave 1
    std::string name(name_size, 'd');
    path += "/" + name;
    int next = mkdirat(at, name.c_str(), 0700) == 0
                   ? openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                   : -1;
    close(at);
    at = next;
  }
  int file =
      at >= 0 ? openat(at, "QUOTES.DAT", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
  if (file < 0 || write(file, quotes.data(), quotes.size()) != static_cast<ssize_t>(quotes.size()))
    ADD_FAILURE() << "cannot make the home of " << length << " characters";
  if (file >= 0) close(file);
  if (at >= 0) close(at);
  return path;
}

const Case PosixCases[] = {
    // Not regular files: the host refuses them, since the plug-in reads its file twice.
    {"DevNull", path("/dev/null"), PromptOnly, "/dev/null: refused as not a regular file"},
    {"DevZero", path("/dev/zero"), PromptOnly,
     "/dev/zero: refused as not a regular file"},  // endless, if it were read
    {"FifoWithoutWriter",
     [](const TempDir &dir) -> std::vector<std::string> {
       mkfifo((dir.path() / "fifo").c_str(), 0600);
       return {"L", "fifo"};
     },
     PromptOnly, "fifo: refused as not a regular file", 5s},
    {"FifoAsQuotesDatOfHome",
     [](const TempDir &dir) -> std::vector<std::string> {
       std::filesystem::create_directory(dir.path() / "home");
       mkfifo((dir.path() / "home" / "QUOTES.DAT").c_str(), 0600);
       return {"--home", "home"};
     },
     PromptOnly, "home/QUOTES.DAT: refused as not a regular file", 5s},
    {"SymbolicLinkToAQuoteFile",
     [](const TempDir &dir) -> std::vector<std::string> {
       dir.write("target.txt", "Followed through the link -- A pointer\n");
       std::filesystem::create_symlink("target.txt", dir.path() / "link.txt");
       return {"L", "link.txt"};
     },
     "Followed through the link -- A pointer"},
    {"DanglingSymbolicLink",
     [](const TempDir &dir) -> std::vector<std::string> {
       std::filesystem::create_symlink("nowhere.txt", dir.path() / "link.txt");
       return {"L", "link.txt"};
     },
     PromptOnly, "link.txt: a symbolic link to a file that is not there"},

    // Names and homes.
    {"PathWithSpacesAndNonAsciiBytes",
     [](const TempDir &dir) -> std::vector<std::string> {
       std::string name = "my quotes caf\xc3\xa9 \xe9\xff.txt";
       dir.write(name, "Any byte names a file -- A folder\n");
       return {"L", name};
     },
     "Any byte names a file -- A folder"},
    // quote-door shows its home to the plug-in as drive C:, so the plug-in's short path reaches
    // a folder of any depth.
    {"HomeOfTenThousandCharacters",
     [](const TempDir &dir) -> std::vector<std::string> {
       return {"--home", deep_home(dir, 10'000, "Deep down -- A well\n")};
     },
     "Deep down -- A well"},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Cases, DoorBadInputTest, ::testing::ValuesIn(PosixCases), case_name);

}  // namespace bad_input
