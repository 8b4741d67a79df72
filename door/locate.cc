// The build tree keeps everything beside the program; an installed copy
// keeps the module and the quotes at fixed places relative to it.
#include "door/locate.h"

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

}  // namespace door
