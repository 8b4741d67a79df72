// SPDX-License-Identifier: MIT
// The caller's line on Windows: a Winsock socket (a BBS's caller), a pipe or
// the console (the standard handles), or a file.
#include <winsock2.h>
// After winsock2.h, which must come first.
#include <windows.h>
#include <ws2tcpip.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "caller_line/line_system.h"
#include "common/windows_errors.h"

namespace door {

namespace {

using namespace std::chrono_literals;
using line_system::Wait;

// How often a pipe, which has nothing to wait on, is looked at again.
constexpr auto PipeRetry = 10ms;

SOCKET socket_of(LineHandle handle) { return static_cast<SOCKET>(handle); }
HANDLE handle_of(LineHandle handle) { return reinterpret_cast<HANDLE>(handle); }

// Winsock, started once, before a handle is first asked whether it is a socket.
bool winsock_started() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

enum class Kind { Socket, Console, Pipe, Other };

Kind kind_of(LineHandle handle) {
  if (line_system::is_socket(handle)) return Kind::Socket;
  DWORD mode;
  if (GetConsoleMode(handle_of(handle), &mode)) return Kind::Console;
  if (GetFileType(handle_of(handle)) == FILE_TYPE_PIPE) return Kind::Pipe;
  return Kind::Other;
}

// Milliseconds to the deadline: -1 for none, 0 once it has passed.
int wait_ms(std::optional<Clock::time_point> deadline) {
  if (!deadline) return -1;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1 << 30));
}

bool passed(std::optional<Clock::time_point> deadline) {
  return deadline && Clock::now() >= *deadline;
}

Wait poll_socket(LineHandle socket, short events, std::optional<Clock::time_point> deadline) {
  for (;;) {
    WSAPOLLFD ready = {socket_of(socket), events, 0};
    int wait = wait_ms(deadline);
    int got = WSAPoll(&ready, 1, wait);
    if (got > 0) return Wait::Ready;
    if (got == 0 && wait >= 0) return Wait::TimeUp;
    if (got < 0 && WSAGetLastError() != WSAEINTR) return Wait::Failed;
  }
}

bool is_key(const INPUT_RECORD &record) {
  return record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
         record.Event.KeyEvent.uChar.AsciiChar != 0;
}

// Whether a key waits in the console's input; the other events before it
// (a key let go, Shift alone, the mouse, the window's size) are dropped.
bool console_key_waiting(HANDLE console) {
  INPUT_RECORD records[64];
  DWORD count = 0;
  if (!PeekConsoleInputA(console, records, static_cast<DWORD>(std::size(records)), &count))
    return true;  // the read says why
  DWORD others = 0;
  while (others < count && !is_key(records[others])) ++others;
  DWORD dropped = 0;
  if (others > 0) ReadConsoleInputA(console, records, others, &dropped);
  return others < count;
}

Wait wait_for_console_key(HANDLE console, std::optional<Clock::time_point> deadline) {
  for (;;) {
    int wait = wait_ms(deadline);
    DWORD got = WaitForSingleObject(console, wait < 0 ? INFINITE : static_cast<DWORD>(wait));
    if (got == WAIT_TIMEOUT) return Wait::TimeUp;
    if (got != WAIT_OBJECT_0) return Wait::Failed;
    if (console_key_waiting(console)) return Wait::Ready;
  }
}

enum class PipeState { Holding, Broken, Empty, Unknown };

PipeState state_of(HANDLE pipe) {
  DWORD waiting = 0;
  if (PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr))
    return waiting > 0 ? PipeState::Holding : PipeState::Empty;
  DWORD error = GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED)
    return PipeState::Broken;
  // A pipe that cannot be looked into (wine's of a POSIX pipe): only a read tells.
  return PipeState::Unknown;
}

// True when a pipe holds bytes, or is broken, which the read then says.
bool pipe_readable(HANDLE pipe) {
  PipeState state = state_of(pipe);
  return state == PipeState::Holding || state == PipeState::Broken;
}

// An anonymous pipe signals nothing when bytes come: it is looked at again
// and again. One that cannot be looked into is read, and the backstop keeps
// the deadline.
Wait wait_for_pipe(HANDLE pipe, std::optional<Clock::time_point> deadline) {
  for (;;) {
    if (state_of(pipe) != PipeState::Empty) return Wait::Ready;
    if (passed(deadline)) return Wait::TimeUp;
    auto pause = std::chrono::milliseconds(PipeRetry);
    if (deadline)
      pause =
          std::min(pause, std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()));
    Sleep(static_cast<DWORD>(std::max<long long>(pause.count(), 1)));
  }
}

std::ptrdiff_t read_console_key(HANDLE console, char *bytes) {
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputA(console, &record, 1, &count) || count != 1) return -1;
    if (!is_key(record)) continue;
    bytes[0] = record.Event.KeyEvent.uChar.AsciiChar;
    return 1;
  }
}

int errno_of_socket(int error) {
  switch (error) {
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAENETRESET:
      return ECONNRESET;
    case WSAESHUTDOWN:
      return EPIPE;
    default:
      return EIO;
  }
}

// A blocking socket's send is waited for with the deadline, and given up
// when it passes; the socket's mode, which the BBS set, stays as it is.
std::ptrdiff_t send_by(LineHandle socket, std::string_view bytes,
                       std::optional<Clock::time_point> deadline, int &error) {
  WSAOVERLAPPED overlapped = {};
  overlapped.hEvent = WSACreateEvent();
  if (overlapped.hEvent == WSA_INVALID_EVENT) {
    error = ENOMEM;
    return -1;
  }
  WSABUF buffer = {static_cast<ULONG>(std::min<size_t>(bytes.size(), 1 << 30)),
                   const_cast<char *>(bytes.data())};
  DWORD sent = 0;
  int result = WSASend(socket_of(socket), &buffer, 1, &sent, 0, &overlapped, nullptr);
  int failure = result == 0 ? 0 : WSAGetLastError();
  if (failure == WSA_IO_PENDING) {
    int wait = wait_ms(deadline);
    if (WaitForSingleObject(overlapped.hEvent, wait < 0 ? INFINITE : static_cast<DWORD>(wait)) !=
        WAIT_OBJECT_0)
      CancelIoEx(handle_of(socket), &overlapped);
    DWORD flags = 0;
    failure = WSAGetOverlappedResult(socket_of(socket), &overlapped, &sent, TRUE, &flags)
                  ? 0
                  : WSAGetLastError();
  }
  WSACloseEvent(overlapped.hEvent);
  if (failure == 0 && sent > 0) return sent;
  if (failure == WSA_OPERATION_ABORTED) return -1;  // given up at the deadline
  // A socket without waiting (the BBS's choice) that is full.
  if (failure == 0 || failure == WSAEWOULDBLOCK || failure == WSAEINTR) return 0;
  error = errno_of_socket(failure);
  return -1;
}

// A pipe cannot say when it takes more: with a deadline, it is written
// without waiting, again and again, until the deadline at most.
std::ptrdiff_t write_to_pipe(HANDLE pipe, std::string_view bytes,
                             std::optional<Clock::time_point> deadline, int &error) {
  DWORD mode = PIPE_NOWAIT;
  bool without_waiting = deadline && SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
  // What a pipe's buffer holds at least: a non-blocking write of more may write none.
  DWORD size = static_cast<DWORD>(std::min<size_t>(bytes.size(), without_waiting ? 4096 : 1 << 30));
  DWORD wrote = 0;
  BOOL written;
  while ((written = WriteFile(pipe, bytes.data(), size, &wrote, nullptr)) && wrote == 0 &&
         without_waiting && !passed(deadline))
    Sleep(static_cast<DWORD>(PipeRetry.count()));
  DWORD failure = written ? 0 : GetLastError();
  if (without_waiting) {
    mode = PIPE_WAIT;
    SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
  }
  if (written && wrote > 0) return wrote;
  if (written) return -1;     // the deadline passed
  error = errno_of(failure);  // ERROR_NO_DATA, ERROR_BROKEN_PIPE: the caller has gone
  return -1;
}

// The reason a connection could not be made, in the words of a POSIX system.
std::string socket_error_text(int error) {
  switch (error) {
    case WSAECONNREFUSED:
      return "Connection refused";
    case WSAETIMEDOUT:
      return "Connection timed out";
    case WSAEADDRNOTAVAIL:
      return "Cannot assign requested address";
    default:
      return "Winsock error " + std::to_string(error);
  }
}

}  // namespace

LineHandle standard_input() { return reinterpret_cast<LineHandle>(GetStdHandle(STD_INPUT_HANDLE)); }
LineHandle standard_output() {
  return reinterpret_cast<LineHandle>(GetStdHandle(STD_OUTPUT_HANDLE));
}

namespace line_system {

void use_binary_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
}

LineHandle own_line(LineHandle handle) {
  WSAPROTOCOL_INFOW info;
  if (!winsock_started() ||
      WSADuplicateSocketW(socket_of(handle), GetCurrentProcessId(), &info) != 0)
    return handle;  // no socket, or one that is not open: the check says which
  SOCKET own = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0,
                          WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  return own == INVALID_SOCKET ? handle : static_cast<LineHandle>(own);
}

std::string why_not_a_line(LineHandle handle) {
  if (is_socket(handle)) {
    BOOL listening = FALSE;
    int size = sizeof listening;
    if (getsockopt(socket_of(handle), SOL_SOCKET, SO_ACCEPTCONN,
                   reinterpret_cast<char *>(&listening), &size) == 0 &&
        listening)
      return "is a listening socket";
    sockaddr_storage peer;
    size = sizeof peer;
    if (getpeername(socket_of(handle), reinterpret_cast<sockaddr *>(&peer), &size) != 0)
      return "is a socket that is not connected";
    return "";
  }
  SetLastError(NO_ERROR);
  switch (GetFileType(handle_of(handle))) {
    case FILE_TYPE_PIPE:
    case FILE_TYPE_CHAR:  // the console, a serial port, NUL
      return "";
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info;
      if (GetFileInformationByHandle(handle_of(handle), &info) &&
          (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return "is a folder";
      return "is a regular file";
    }
    default:
      if (GetLastError() != NO_ERROR) return "is not open";
      return "is no socket, terminal, pipe or character device";
  }
}

bool is_socket(LineHandle handle) {
  int type = 0;
  int size = sizeof type;
  return winsock_started() && getsockopt(socket_of(handle), SOL_SOCKET, SO_TYPE,
                                         reinterpret_cast<char *>(&type), &size) == 0;
}

bool is_terminal(LineHandle handle) {
  DWORD mode;
  return GetConsoleMode(handle_of(handle), &mode);
}

// The console moves to the next line's start on LF, unless told not to.
bool ends_lines_itself(LineHandle handle) {
  DWORD mode;
  return GetConsoleMode(handle_of(handle), &mode) && (mode & ENABLE_PROCESSED_OUTPUT) &&
         !(mode & DISABLE_NEWLINE_AUTO_RETURN);
}

std::optional<int> terminal_columns(LineHandle handle) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(handle_of(handle), &info)) return std::nullopt;
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
  if (columns <= 0) return std::nullopt;
  return columns;
}

Wait wait_until_readable(LineHandle handle, std::optional<Clock::time_point> deadline) {
  switch (kind_of(handle)) {
    case Kind::Socket:
      return poll_socket(handle, POLLRDNORM, deadline);
    case Kind::Console:
      return wait_for_console_key(handle_of(handle), deadline);
    case Kind::Pipe:
      return wait_for_pipe(handle_of(handle), deadline);
    case Kind::Other:
      break;
  }
  return Wait::Ready;
}

// A pipe, the console and a file cannot say: their writes keep the deadline.
Wait wait_until_writable(LineHandle handle, std::optional<Clock::time_point> deadline) {
  if (kind_of(handle) == Kind::Socket) return poll_socket(handle, POLLWRNORM, deadline);
  return Wait::Ready;
}

bool readable_now(LineHandle handle) {
  switch (kind_of(handle)) {
    case Kind::Socket:
      return poll_socket(handle, POLLRDNORM, Clock::now()) != Wait::TimeUp;
    case Kind::Console:
      return console_key_waiting(handle_of(handle));
    case Kind::Pipe:
      return pipe_readable(handle_of(handle));
    case Kind::Other:
      break;
  }
  // A file reads at once; a device, as far as can be told, may wait.
  return GetFileType(handle_of(handle)) == FILE_TYPE_DISK;
}

std::ptrdiff_t read_some(LineHandle handle, char *bytes, std::size_t size, bool peek) {
  int limit = static_cast<int>(std::min<size_t>(size, 1 << 30));
  switch (kind_of(handle)) {
    case Kind::Socket: {
      int got = recv(socket_of(handle), bytes, limit, peek ? MSG_PEEK : 0);
      if (got > 0) return got;
      if (got < 0 && (WSAGetLastError() == WSAEWOULDBLOCK || WSAGetLastError() == WSAEINTR))
        return 0;
      return -1;  // the caller hung up (0), or WSAECONNRESET
    }
    case Kind::Console:
      return read_console_key(handle_of(handle), bytes);
    case Kind::Pipe:
    case Kind::Other:
      break;
  }
  DWORD got = 0;
  if (ReadFile(handle_of(handle), bytes, static_cast<DWORD>(limit), &got, nullptr) && got > 0)
    return got;
  return -1;  // the end of input, ERROR_BROKEN_PIPE
}

bool peek_byte_now(LineHandle socket, char &byte) {
  return readable_now(socket) && recv(socket_of(socket), &byte, 1, MSG_PEEK) == 1;
}

// A socket has no MSG_DONTWAIT, but the bytes were looked at: they are there.
void take(LineHandle socket, std::size_t size) {
  char bytes[512];
  while (size > 0) {
    int got = recv(socket_of(socket), bytes, static_cast<int>(std::min(size, sizeof bytes)), 0);
    if (got <= 0) return;
    size -= static_cast<size_t>(got);
  }
}

std::ptrdiff_t write_some(LineHandle handle, bool socket, std::string_view bytes,
                          std::optional<Clock::time_point> deadline, int &error) {
  if (socket) return send_by(handle, bytes, deadline, error);
  if (kind_of(handle) == Kind::Pipe)
    return write_to_pipe(handle_of(handle), bytes, deadline, error);
  DWORD wrote = 0;
  DWORD size = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1 << 30));
  if (WriteFile(handle_of(handle), bytes.data(), size, &wrote, nullptr) && wrote > 0) return wrote;
  error = errno_of(GetLastError());
  return -1;
}

void drop_terminal_input(LineHandle handle) {
  if (kind_of(handle) == Kind::Console) FlushConsoleInputBuffer(handle_of(handle));
}

LineHandle connect_to(const LoopbackAddress &address, Clock::time_point by, std::string &error) {
  sockaddr_storage storage = {};
  int size = 0;
  if (address.ipv6) {
    auto *ipv6 = reinterpret_cast<sockaddr_in6 *>(&storage);
    ipv6->sin6_family = AF_INET6;
    ipv6->sin6_port = htons(address.port);
    ipv6->sin6_addr.s6_addr[15] = 1;  // ::1
    size = sizeof *ipv6;
  } else {
    auto *ipv4 = reinterpret_cast<sockaddr_in *>(&storage);
    ipv4->sin_family = AF_INET;
    ipv4->sin_port = htons(address.port);
    std::memcpy(&ipv4->sin_addr, address.ipv4.data(), address.ipv4.size());
    size = sizeof *ipv4;
  }
  // Overlapped, as send_by writes it, and inherited by no other program.
  SOCKET made = winsock_started() ? WSASocketW(storage.ss_family, SOCK_STREAM, IPPROTO_TCP, nullptr,
                                               0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT)
                                  : INVALID_SOCKET;
  if (made == INVALID_SOCKET) {
    error = socket_error_text(WSAGetLastError());
    return NoLine;
  }
  u_long nonblocking = 1;
  int status = ioctlsocket(made, FIONBIO, &nonblocking) == 0 &&
                       connect(made, reinterpret_cast<sockaddr *>(&storage), size) == 0
                   ? 0
                   : WSAGetLastError();
  if (status == WSAEWOULDBLOCK) {
    Wait waited = poll_socket(static_cast<LineHandle>(made), POLLOUT, by);
    int length = sizeof status;
    if (waited == Wait::TimeUp)
      status = WSAETIMEDOUT;
    else if (getsockopt(made, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&status), &length) !=
             0)
      status = WSAGetLastError();
  }
  // Served as a blocking socket, as a BBS hands one down.
  u_long blocking = 0;
  if (status == 0 && ioctlsocket(made, FIONBIO, &blocking) != 0) status = WSAGetLastError();
  if (status == 0) return static_cast<LineHandle>(made);
  error = socket_error_text(status);
  closesocket(made);
  return NoLine;
}

bool closed_by_peer(LineHandle socket, Clock::time_point by) {
  if (poll_socket(socket, POLLIN, by) != Wait::Ready) return false;
  u_long waiting = 0;
  if (ioctlsocket(socket_of(socket), FIONREAD, &waiting) == 0 && waiting > 0) return false;
  char byte;
  return recv(socket_of(socket), &byte, 1, MSG_PEEK) <= 0;
}

void close_connection(LineHandle socket, Clock::time_point by) {
  if (shutdown(socket_of(socket), SD_SEND) == 0) {
    char bytes[512];
    // Bounded in bytes as in time, so that a flood cannot hold the door.
    for (int reads = 0; reads < 128 && poll_socket(socket, POLLIN, by) == Wait::Ready; ++reads)
      if (recv(socket_of(socket), bytes, sizeof bytes, 0) <= 0) break;
  }
  closesocket(socket_of(socket));
}

}  // namespace line_system

}  // namespace door
