// SPDX-License-Identifier: MIT
// Standard error on Windows: the program's name without .exe, and keeping the
// caller's line clear of messages.
#include <winsock2.h>
// After winsock2.h, which must come first.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstring>

#include "common/diagnostics.h"
#include "runtime/runtime.h"

namespace door {

namespace {

// Two sockets of one connection: the same addresses at both ends.
bool same_connection(SOCKET one, SOCKET other) {
  sockaddr_storage ends[4];
  int sizes[4] = {sizeof ends[0], sizeof ends[1], sizeof ends[2], sizeof ends[3]};
  auto at = [&](int i) { return reinterpret_cast<sockaddr *>(&ends[i]); };
  return getsockname(one, at(0), &sizes[0]) == 0 && getpeername(one, at(1), &sizes[1]) == 0 &&
         getsockname(other, at(2), &sizes[2]) == 0 && getpeername(other, at(3), &sizes[3]) == 0 &&
         sizes[0] == sizes[2] && sizes[1] == sizes[3] &&
         std::memcmp(at(0), at(2), static_cast<size_t>(sizes[0])) == 0 &&
         std::memcmp(at(1), at(3), static_cast<size_t>(sizes[1])) == 0;
}

// Whether standard error's socket is the caller's line's connection. An
// inherited socket may answer only once it is this program's own, as the
// caller's line is made: the question is asked of a copy made for it.
bool same_connection_as_copy(SOCKET line, SOCKET error) {
  WSAPROTOCOL_INFOW info;
  if (WSADuplicateSocketW(error, GetCurrentProcessId(), &info) != 0) return false;
  SOCKET copy = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0,
                           WSA_FLAG_NO_HANDLE_INHERIT);
  if (copy == INVALID_SOCKET) return false;
  bool same = same_connection(line, copy);
  closesocket(copy);
  return same;
}

// Two handles of one file, pipe, console or socket.
bool same_line(HANDLE line, HANDLE error) {
  DWORD mode;
  // A program has one console.
  if (GetConsoleMode(line, &mode) && GetConsoleMode(error, &mode)) return true;
  // Windows 10 and later compare any two handles.
  using Compare = BOOL(WINAPI *)(HANDLE, HANDLE);
  HMODULE kernel = GetModuleHandleW(L"kernelbase.dll");
  auto compare = kernel ? reinterpret_cast<Compare>(reinterpret_cast<void (*)()>(
                              GetProcAddress(kernel, "CompareObjectHandles")))
                        : nullptr;
  if (compare && compare(line, error)) return true;
  // Winsock is started by the time the caller's line is known.
  return same_connection_as_copy(reinterpret_cast<SOCKET>(line), reinterpret_cast<SOCKET>(error));
}

}  // namespace

std::string name_in_messages(const char *path) {
  const char *name = path;
  for (const char *at = path; *at; ++at)
    if (*at == '/' || *at == '\\' || *at == ':') name = at + 1;
  std::string shown = name;
  if (shown.size() > 4 && _stricmp(shown.c_str() + shown.size() - 4, ".exe") == 0)
    shown.resize(shown.size() - 4);
  return shown;
}

bool shares_standard_error(LineHandle handle) {
  HANDLE line = reinterpret_cast<HANDLE>(handle);
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE || line == nullptr ||
      line == INVALID_HANDLE_VALUE)
    return false;
  return error == line || same_line(line, error);
}

void keep_diagnostics_off(LineHandle caller) {
  HANDLE line = reinterpret_cast<HANDLE>(caller);
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (!shares_standard_error(caller)) return;
  // Standard error's handle itself is the caller's line: it stays so.
  int null = error == line ? -1 : _open("NUL", _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (null < 0) {
    runtime::silence_messages();
    return;
  }
  if (_dup2(null, 2) == 0)
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
  else
    runtime::silence_messages();
  _close(null);
}

}  // namespace door
