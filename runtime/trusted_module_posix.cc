// SPDX-License-Identifier: MIT
// The checks of a module file and its folders before it is loaded, as
// OpenSSH checks the files it trusts.
#include "runtime/trusted_module.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace runtime {

namespace {

// Why the file or folder at path cannot be trusted, or empty.
std::string distrust(const std::string &path, bool folder) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return std::strerror(errno);
  if (!folder && !S_ISREG(info.st_mode)) return "not a regular file";
  if (folder && !S_ISDIR(info.st_mode)) return "not a folder";
  if (info.st_uid != 0 && info.st_uid != geteuid())
    return "owned by user " + std::to_string(info.st_uid) + ", neither root nor this user";
  bool sticky_folder = folder && (info.st_mode & S_ISVTX);
  if ((info.st_mode & S_IWOTH) && !sticky_folder) return "writable by others";
  if ((info.st_mode & S_IWGRP) && !sticky_folder) return "writable by its group";
  return "";
}

}  // namespace

std::string trusted_module(const std::string &path, std::string &error) {
  // The checked path is the one loaded, so that no link can be turned elsewhere in between.
  char *resolved = realpath(path.c_str(), nullptr);
  if (!resolved) {
    error = "cannot load plug-in module " + path + ": " + std::strerror(errno);
    return "";
  }
  std::string real = resolved;
  free(resolved);
  std::string why = distrust(real, false);
  std::string named = "it";
  for (std::string folder = real; why.empty() && folder != "/";) {
    folder.erase(folder.rfind('/'));
    if (folder.empty()) folder = "/";
    why = distrust(folder, true);
    named = "its folder " + folder;
  }
  if (why.empty()) return real;
  error = "refusing the plug-in module " + path + ": " + named + " is " + why;
  return "";
}

}  // namespace runtime
