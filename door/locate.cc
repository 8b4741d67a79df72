// The build tree keeps everything beside the program; an installed copy
// keeps the module and the quotes at fixed places relative to it.
#include "door/locate.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace door {

namespace {

bool exists(const std::string &path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

}  // namespace

std::string program_folder() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : self.parent_path().string();
}

std::string bundled_plugin(const std::string &folder) {
  std::string beside = folder + "/quote-plugin.so";
  std::string installed = folder + "/" QUOTE_DOOR_PLUGIN_FROM_BIN "/quote-plugin.so";
  return exists(beside) || !exists(installed) ? beside : installed;
}

std::string bundled_home(const std::string &folder) {
  std::string installed = folder + "/" QUOTE_DOOR_DATA_FROM_BIN;
  if (exists(folder + "/QUOTES.DAT") || !exists(installed + "/QUOTES.DAT")) return folder;
  return installed;
}

std::string open_folder(const std::string &path, int &error) {
  int folder = open(path.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  size_t start = 0;
  while (folder >= 0 && start < path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    std::string name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    int next = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    int failure = errno;
    close(folder);
    folder = next;
    errno = failure;
  }
  if (folder < 0) {
    error = errno;
    return "";
  }
  return "/proc/self/fd/" + std::to_string(folder);
}

}  // namespace door
