// SPDX-License-Identifier: MIT
// UTF-8 and UTF-16 paths on Windows.
#include "runtime/wide_path.h"

#include <windows.h>

#include <algorithm>

namespace runtime {

std::wstring wide_of(std::string_view text) {
  // An empty text returns here because the conversion call fails on a length of zero.
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  // Without a buffer the call only counts; as size is passed, no terminator is needed in text or
  // counted in length.
  int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string utf8_of(std::wstring_view text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

namespace {

// The plain form's limit, less room for the name Windows adds to a folder's.
constexpr size_t PlainLimit = MAX_PATH - 12;

std::wstring backslashed(std::string_view path) {
  std::wstring wide = wide_of(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return wide;
}

std::wstring absolute(const std::wstring &path) {
  // A path already marked stays as it is, so the prefix is never added twice.
  if (path.starts_with(L"\\\\?\\")) return path;
  DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  // This first length counts the terminator, the second does not, so the resize drops it: 5, then
  // 4 for "C:\a".
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  full.resize(length);
  if (full.size() < PlainLimit) return full;
  // The share's own two backslashes give way to the prefix: "\\host\dir" becomes
  // "\\?\UNC\host\dir".
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace

std::wstring wide_path(std::string_view path) {
  std::wstring wide = backslashed(path);
  // With MAX_PATH at 260, up to 247 characters pass unchanged, even if relative.
  return wide.size() < PlainLimit ? wide : absolute(wide);
}

std::wstring absolute_wide_path(std::string_view path) { return absolute(backslashed(path)); }

}  // namespace runtime
