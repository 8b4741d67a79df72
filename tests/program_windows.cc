// SPDX-License-Identifier: MIT
// Process launching for the tests of quote-door on Windows: CreateProcessW
// with exactly the program's handles inherited, pipes for its standard
// streams, and a caller's socket pair made with listen and connect on
// 127.0.0.1.
#include <winsock2.h>  // before windows.h, which would bring the old winsock.h

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <thread>

#include <gtest/gtest.h>

#include "tests/program_windows.h"
#include "tests/test_support.h"

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// Handles and sockets are both kept as std::intptr_t, and a negative value stands for none:
// INVALID_HANDLE_VALUE and INVALID_SOCKET both become -1.
HANDLE handle_of(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }
std::intptr_t value_of(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }
std::intptr_t value_of(SOCKET socket) { return static_cast<std::intptr_t>(socket); }
SOCKET socket_of(std::intptr_t value) { return static_cast<SOCKET>(value); }

std::wstring wide(const std::string &text) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here. For
  // other text the first call only measures and the second converts; with the length given, no
  // terminator is counted.
  if (text.empty()) return {};
  int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

// This must be called before another system call replaces the thread's last error.
std::string system_error(const char *what) {
  return std::string(what) + " failed: error " + std::to_string(GetLastError());
}

void start_winsock() {
  // A static local is initialised once even when several threads arrive together, so later calls
  // only test the result.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) std::abort();
}

// The integer does not say which kind it holds, so the system is asked: the query succeeds on a
// socket and fails on a pipe, file or process handle. It fails as well before Winsock is started,
// but this code starts it before making a socket.
bool is_socket(std::intptr_t end) {
  int type = 0;
  int size = sizeof type;
  return getsockopt(socket_of(end), SOL_SOCKET, SO_TYPE, reinterpret_cast<char *>(&type), &size) ==
         0;
}

void close_end(std::intptr_t end) {
  if (end < 0) return;
  if (is_socket(end))
    closesocket(socket_of(end));
  else
    CloseHandle(handle_of(end));
}

// One argument as the C runtime's parser of a command line reads it back.
std::wstring quoted(const std::wstring &arg) {
  // An empty argument must be quoted, or it would vanish from the command line. A path such as
  // C:\dir has nothing that needs quoting and passes unchanged, since backslashes are special only
  // before a quote.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean. Before a quote, n
    // of them become 2n + 1, so one backslash and a quote turn into three backslashes and a quote.
    // Before anything else they stay n.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L'"';
}

// The test's own environment with the launch's changes; Windows matches
// names without regard to case.
std::wstring environment_block(const std::vector<std::string> &changes) {
  std::vector<std::wstring> entries;
  wchar_t *block = GetEnvironmentStringsW();
  // The block is a run of terminated strings that ends at an empty one; adding the length plus one
  // steps over each terminator.
  for (wchar_t *entry = block; *entry; entry += std::wcslen(entry) + 1) entries.emplace_back(entry);
  FreeEnvironmentStringsW(block);
  for (const std::string &change : changes) {
    std::wstring entry = wide(change);
    // Without an equals sign find gives npos and the whole change is the name.
    std::wstring name = entry.substr(0, entry.find(L'='));
    // The size is tested first so that the index is within the string, and the equals sign must
    // follow at once: a change of path removes Path=... but not PATHEXT=..., whose fifth character
    // is E.
    std::erase_if(entries, [&](const std::wstring &old) {
      return old.size() > name.size() && old[name.size()] == L'=' &&
             CompareStringOrdinal(old.data(), static_cast<int>(name.size()), name.data(),
                                  static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
    });
    // A change without an equals sign only removes the variable, as unsetenv does on POSIX.
    if (entry.find(L'=') != std::wstring::npos) entries.push_back(entry);
  }
  std::wstring out;
  for (const std::wstring &entry : entries) out += entry + L'\0';
  // One more null after the last entry's own marks the end of the block.
  return out + L'\0';
}

// Starts the program with these standard handles, which it inherits with
// the extra one (when not null) and no other. Gives the process, or null
// with the reason in why.
HANDLE start_process(const Launch &launch, HANDLE in, HANDLE out, HANDLE err, HANDLE extra,
                     std::string &why) {
  // These options are refused rather than ignored, so that a test relying on one cannot pass
  // without it.
  if (launch.without_proc || !launch.rlimits.empty() || launch.nonblocking_input) {
    why = "without_proc, rlimits and nonblocking_input are POSIX's alone";
    return nullptr;
  }
  if (launch.args.empty()) {
    why = "no program named";
    return nullptr;
  }
  // Each handle is listed once and null is left out: with the line as both input and output the
  // same handle arrives twice, and a session without an extra handle passes null.
  std::vector<HANDLE> inherited;
  for (HANDLE handle : {in, out, err, extra})
    if (handle && std::find(inherited.begin(), inherited.end(), handle) == inherited.end())
      inherited.push_back(handle);
  // The list below only narrows what is inherited, so a handle named in it must be marked
  // inheritable as well.
  for (HANDLE handle : inherited)
    if (!SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
      why = system_error("SetHandleInformation");
      return nullptr;
    }

  SIZE_T size = 0;
  // This first call is expected to fail; it is made for the size that it stores.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> storage(size);
  auto *attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  // The attribute keeps a pointer to the elements of inherited and does not copy them, so the
  // vector must not change or go away until the list is deleted.
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size) ||
      !UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                 inherited.size() * sizeof(HANDLE), nullptr, nullptr)) {
    why = system_error("the list of inherited handles");
    return nullptr;
  }
  STARTUPINFOEXW info = {};
  // The size is that of the extended structure, which goes together with
  // EXTENDED_STARTUPINFO_PRESENT in the call; otherwise the attribute list would not be used.
  info.StartupInfo.cb = sizeof info;
  info.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  info.StartupInfo.hStdInput = in;
  info.StartupInfo.hStdOutput = out;
  info.StartupInfo.hStdError = err;
  info.lpAttributeList = attributes;

  // The program's path as the test's own folder resolves it, before the
  // program's folder is changed.
  std::wstring named = wide(launch.args[0]);
  std::wstring program(MAX_PATH * 8, L'\0');
  DWORD length =
      GetFullPathNameW(named.c_str(), static_cast<DWORD>(program.size()), program.data(), nullptr);
  // On success the length leaves out the terminator and is below the buffer's size. A path that is
  // too long gives the size needed and a failure gives 0; both empty the string, and
  // CreateProcessW then gets the name as it was written.
  program.resize(length < program.size() ? length : 0);
  std::wstring command_line;
  for (const std::string &arg : launch.args)
    command_line += (command_line.empty() ? L"" : L" ") + quoted(wide(arg));
  std::wstring environment = environment_block(launch.env);
  std::wstring folder = wide(launch.cwd);

  PROCESS_INFORMATION process = {};
  // CreateProcessW may write into the command line, so it gets the string's own buffer. An empty
  // folder is passed as null, which lets the program start in the test's folder.
  BOOL made = CreateProcessW(
      program.empty() ? named.c_str() : program.c_str(), command_line.data(), nullptr, nullptr,
      TRUE, EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT, environment.data(),
      folder.empty() ? nullptr : folder.c_str(), &info.StartupInfo, &process);
  // The error is read before the clean-up calls below can replace it.
  if (!made) why = system_error("CreateProcessW");
  DeleteProcThreadAttributeList(attributes);
  // The test's own copies are no one else's to inherit.
  for (HANDLE handle : inherited) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
  if (!made) return nullptr;
  // Only the process handle is of use here, and the caller owns it from now on; end_child is what
  // closes it.
  CloseHandle(process.hThread);
  return process.hProcess;
}

// Ends the test's own child if it still runs, and lets go of it.
void end_child(std::intptr_t child) {
  if (child < 0) return;
  HANDLE process = handle_of(child);
  if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
    // TerminateProcess only starts the end, so the wait makes sure the process is gone, with its
    // handles closed, before anything else goes on.
    TerminateProcess(process, 1);
    WaitForSingleObject(process, INFINITE);
  }
  CloseHandle(process);
}

// Waits for the process until the deadline, and ends it past that: only the
// process the test started is ever ended.
void reap(std::intptr_t child, Clock::time_point deadline, Finished &finished) {
  if (child < 0) return;
  HANDLE process = handle_of(child);
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // A deadline already past would give a negative count, which as a DWORD would be a very long
  // wait; it becomes 0, a single look.
  DWORD wait = static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
  DWORD code = 0;
  if (WaitForSingleObject(process, wait) == WAIT_TIMEOUT)
    finished.timed_out = true;
  else if (GetExitCodeProcess(process, &code))
    finished.exit_code = static_cast<int>(code);
  end_child(child);
}

// Takes what has come on a socket or a pipe, waiting until then for the
// first byte: the bytes taken, 0 when none came, -1 once the other end has
// closed.
int take_some(std::intptr_t end, std::string &into, Clock::time_point until) {
  char buffer[4096];
  if (is_socket(end)) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now());
    long micros = static_cast<long>(std::max<std::chrono::microseconds::rep>(left.count(), 0));
    // The time left is split into seconds and the rest: 1500000 microseconds become 1 and 500000.
    timeval timeout = {micros / 1000000, micros % 1000000};
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket_of(end), &ready);
    // Winsock ignores the first argument of select, which POSIX needs as the highest descriptor
    // plus one.
    if (select(0, &ready, nullptr, nullptr, &timeout) <= 0) return 0;
    int got = recv(socket_of(end), buffer, sizeof buffer, 0);
    // Once select has reported the socket readable, 0 bytes mean that the other end has closed,
    // and this is told apart from the 0 returned above for nothing yet.
    if (got <= 0) return -1;
    into.append(buffer, static_cast<size_t>(got));
    return got;
  }
  for (;;) {
    DWORD available = 0;
    // A read on an empty pipe would block with no limit, so the pipe is first asked what it holds.
    // The question fails once the other end is gone and nothing is left to read.
    if (!PeekNamedPipe(handle_of(end), nullptr, 0, nullptr, &available, nullptr)) return -1;
    if (available > 0) {
      DWORD got = 0;
      if (!ReadFile(handle_of(end), buffer, std::min<DWORD>(available, sizeof buffer), &got,
                    nullptr) ||
          got == 0)
        return -1;
      into.append(buffer, got);
      return static_cast<int>(got);
    }
    // The pipe is looked at before the clock, so a time already past still gets one look;
    // run_program uses this to serve two pipes without waiting on either.
    if (Clock::now() >= until) return 0;
    Sleep(1);
  }
}

// Reads until the other end closes, bounded by the deadline.
std::string drain(std::intptr_t end, Clock::time_point deadline) {
  std::string text;
  // Both 0, for the deadline, and -1, for the closed end, stop the loop. A negative end gives
  // empty text.
  while (end >= 0 && Clock::now() < deadline && take_some(end, text, deadline) > 0) {
  }
  return text;
}

void write_all(std::intptr_t end, const std::string &bytes) {
  bool socket = is_socket(end);
  size_t written = 0;
  while (written < bytes.size()) {
    // The length must fit the int that send takes, so the bytes go in pieces: 150000 go as 65536,
    // 65536 and 18928 when each piece is taken whole. A call that takes fewer moves written on by
    // just that many.
    int chunk = static_cast<int>(std::min<size_t>(bytes.size() - written, 65536));
    DWORD sent = 0;
    if (socket) {
      int got = send(socket_of(end), bytes.data() + written, chunk, 0);
      if (got > 0) sent = static_cast<DWORD>(got);
    } else if (!WriteFile(handle_of(end), bytes.data() + written, static_cast<DWORD>(chunk), &sent,
                          nullptr)) {
      sent = 0;
    }
    // A failed write is recorded as a test failure and the rest is dropped, so the caller goes on
    // and still cleans up.
    if (sent == 0) {
      ADD_FAILURE() << "cannot write to the program: error " << GetLastError();
      return;
    }
    written += sent;
  }
}

HANDLE open_null() {
  SECURITY_ATTRIBUTES none = {sizeof none, nullptr, FALSE};
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     &none, OPEN_EXISTING, 0, nullptr);
}

// A pipe's two ends, neither inheritable until the program is started.
bool make_pipe(HANDLE &read_end, HANDLE &write_end) {
  return CreatePipe(&read_end, &write_end, nullptr, 0);
}

}  // namespace

Finished run_program(const Launch &launch) {
  Finished finished;
  HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
  if (!make_pipe(in_read, in_write) || !make_pipe(out_read, out_write) ||
      !make_pipe(err_read, err_write))
    std::abort();
  HANDLE null = launch.input_from_dev_null ? open_null() : nullptr;
  // The extra handle belongs to the caller, so it is not among those closed below; close_handed is
  // for that.
  HANDLE extra = launch.descriptor >= 0 ? handle_of(launch.descriptor) : nullptr;
  std::string why;
  HANDLE process = start_process(launch, null ? null : in_read, out_write, err_write, extra, why);
  // The test's copies of the child's ends are closed whether or not the program started. Kept, the
  // write ends would stop the outputs from ever ending, and the read end would keep the writer
  // blocked after the program is gone.
  for (HANDLE child_end : {in_read, out_write, err_write, null})
    if (child_end) CloseHandle(child_end);
  if (!process) {
    for (HANDLE end : {in_write, out_read, err_read}) CloseHandle(end);
    finished.err = why;
    return finished;
  }

  // The input from a thread of its own: a program that reads none of it
  // blocks it only until the program ends.
  std::thread writer([&] {
    DWORD sent = 0;
    for (size_t written = 0; written < launch.input.size(); written += sent)
      if (!WriteFile(in_write, launch.input.data() + written,
                     static_cast<DWORD>(launch.input.size() - written), &sent, nullptr))
        break;
    // Closing the pipe gives the program the end of its input, also after a failed write or when
    // there was nothing to send.
    CloseHandle(in_write);
  });
  Clock::time_point deadline = Clock::now() + scaled(launch.limit);
  std::intptr_t pipes[2] = {value_of(out_read), value_of(err_read)};
  std::string *into[2] = {&finished.out, &finished.err};
  while ((pipes[0] >= 0 || pipes[1] >= 0) && Clock::now() < deadline) {
    bool took = false;
    for (int i = 0; i < 2; ++i) {
      if (pipes[i] < 0) continue;
      // The deadline given is the present moment, so each pipe gets one look and a silent one does
      // not hold up the other.
      int got = take_some(pipes[i], *into[i], Clock::now());
      if (got < 0) {
        CloseHandle(handle_of(pipes[i]));
        pipes[i] = -1;
      }
      took = took || got > 0;
    }
    if (!took) Sleep(2);
  }
  reap(value_of(process), deadline, finished);
  // The join comes after reap: if the writer is blocked on a full pipe, it is the program's end
  // that makes its write fail. Joined earlier, it could outlast the limit.
  writer.join();
  // Pipes are still open here only when the deadline stopped the loop.
  for (std::intptr_t pipe : pipes)
    if (pipe >= 0) CloseHandle(handle_of(pipe));
  return finished;
}

std::intptr_t open_not_a_line(NotALine kind, const std::string &file, const std::string &folder) {
  if (kind == NotALine::RegularFile || kind == NotALine::Folder) {
    HANDLE opened =
        CreateFileW(wide(kind == NotALine::RegularFile ? file : folder).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) ADD_FAILURE() << system_error("CreateFileW");
    return value_of(opened);
  }
  start_winsock();
  // The socket is made uninheritable; start_process marks it for the one program that is to have
  // it.
  SOCKET socket = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                             WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  sockaddr_in address = {};
  // The port stays 0, so bind chooses a free one.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (kind == NotALine::ListeningSocket &&
      (bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
       listen(socket, 1) != 0))
    ADD_FAILURE() << "cannot listen on 127.0.0.1";
  return value_of(socket);
}

void close_handed(std::intptr_t handed) { close_end(handed); }

// An inherited handle has the same value in the child as in the test, so the test's own number is
// the one to pass; descriptor_at plays no part here.
std::string handed_number(const Launch &launch) {
  return std::to_string(static_cast<unsigned long long>(launch.descriptor));
}

Peer::~Peer() {
  end_child(child_);
  close_end(peer_);
}

void Peer::read_available(std::chrono::milliseconds wait) {
  if (peer_ < 0) return;
  // The wait applies to the first bytes only. After each piece the limit becomes the present
  // moment, so the loop takes what is already there and stops.
  Clock::time_point until = Clock::now() + wait;
  while (take_some(peer_, screen_, until) > 0) until = Clock::now();
}

void Peer::type(const std::string &keys) { write_all(peer_, keys); }

bool Peer::running() const {
  return child_ >= 0 && WaitForSingleObject(handle_of(child_), 0) == WAIT_TIMEOUT;
}

void Peer::send_signal(int) { ADD_FAILURE() << "Windows has no signals to send"; }

Finished Peer::finish_peer(std::chrono::milliseconds limit) {
  Finished finished;
  reap(child_, Clock::now() + scaled(limit), finished);
  // reap has closed the handle, so the destructor must not close it again. If the program never
  // started, child_ was already negative and the reason in screen_ is returned as the output.
  child_ = -1;
  read_available(std::chrono::milliseconds(0));
  finished.out = screen_;
  return finished;
}

SocketSession::SocketSession(int at, const std::string &typed_before, bool caller_on_stderr,
                             bool bbs_keeps_line, bool takes_nothing)
    : at_(at), caller_on_stderr_(caller_on_stderr), bbs_keeps_line_(bbs_keeps_line) {
  if (takes_nothing && at != 0) ADD_FAILURE() << "only a pipe's caller takes nothing";
  if (at == 0) {
    // Both ways on one handle, as a socket pair is on POSIX: a named pipe
    // of this process's own.
    static std::atomic<unsigned> pipes{0};
    DWORD buffer = takes_nothing ? 1 : 65536;
    // The process id keeps test processes apart, and the counter keeps the sessions within one
    // process apart.
    std::wstring name = L"\\\\.\\pipe\\quote-test-" + std::to_wstring(GetCurrentProcessId()) +
                        L"-" + std::to_wstring(++pipes);
    // The server end must exist before CreateFileW can open the name. Since the client opens it
    // straight away, the two are connected without a call to ConnectNamedPipe. A single instance,
    // and the flag for the first, make creation fail if the name is already taken.
    HANDLE server = CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, buffer,
        buffer, 0, nullptr);
    HANDLE client = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE || client == INVALID_HANDLE_VALUE) std::abort();
    peer_ = value_of(server);
    line_ = value_of(client);
  } else {
    // The BBS's socket is the one it accepted, made as socket() makes one,
    // for overlapped I/O. Under wine the program's Winsock takes an inherited
    // socket for recv, ioctlsocket and select, but says WSAENOTSOCK to send,
    // WSAPoll, getsockopt and getpeername until it has made the socket its own
    // (WSADuplicateSocketW to itself, then WSASocketW from the protocol info);
    // with either flag, and with the handle list or without.
    start_winsock();
    const DWORD flags = WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT;
    SOCKET listener = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, flags);
    SOCKET caller = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, flags);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (listener == INVALID_SOCKET || caller == INVALID_SOCKET ||
        bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) != 0 ||
        connect(caller, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
      std::abort();
    SOCKET line = accept(listener, nullptr, nullptr);
    // One connection is all the session needs, so the listener goes at once; the accepted socket
    // does not depend on it.
    closesocket(listener);
    if (line == INVALID_SOCKET) std::abort();
    peer_ = value_of(caller);
    line_ = value_of(line);
  }
  // No program is reading yet, so these bytes must fit in the line's buffers or the write would
  // not return.
  if (!typed_before.empty()) write_all(peer_, typed_before);
}

std::string SocketSession::handle() const {
  // The number is that of the line while the test still holds it, so it must be asked for before
  // start(), which sets line_ to -1.
  return at_ == 0 ? "0" : std::to_string(static_cast<unsigned long long>(line_));
}

void SocketSession::start(const Launch &launch) {
  HANDLE out_read, out_write, err_read, err_write;
  if (!make_pipe(out_read, out_write) || !make_pipe(err_read, err_write)) std::abort();
  HANDLE null = open_null();
  HANDLE line = handle_of(line_);
  std::string why;
  HANDLE process =
      start_process(launch, at_ == 0 ? line : null, at_ == 0 ? line : out_write,
                    caller_on_stderr_ ? line : err_write, at_ == 0 ? nullptr : line, why);
  for (HANDLE child_end : {null, out_write, err_write}) CloseHandle(child_end);
  if (process)
    child_ = value_of(process);
  else
    screen_ = why;
  // The handle moves to bbs_ or is closed, and line_ gives it up either way, so the destructor
  // closes it once.
  if (bbs_keeps_line_)
    bbs_ = line_;
  else
    close_end(line_);
  line_ = -1;
  out_ = value_of(out_read);
  err_ = value_of(err_read);
}

SocketSession::~SocketSession() {
  for (std::intptr_t end : {line_, out_, err_, bbs_}) close_end(end);
}

std::string SocketSession::bbs_reads(std::chrono::milliseconds wait) {
  std::string read;
  // The limit is set anew for each piece, so reading stops after a silence as long as wait, not
  // after wait in all.
  while (bbs_ >= 0 && take_some(bbs_, read, Clock::now() + wait) > 0) {
  }
  return read;
}

void SocketSession::hang_up() {
  close_end(peer_);
  peer_ = -1;
}

Finished SocketSession::finish(std::chrono::milliseconds limit, std::string *stdout_text) {
  Finished finished = finish_peer(limit);
  // The program has ended, so its pipes hold all they will.
  Clock::time_point deadline = Clock::now() + scaled(std::chrono::seconds(5));
  finished.err = drain(err_, deadline);
  std::string out = drain(out_, deadline);
  if (stdout_text) *stdout_text = out;
  return finished;
}

bool has_console(std::string &why) {
  DWORD mode;
  // The mode can be read only from a console handle, so the call fails when standard input is a
  // file or a pipe.
  if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) return true;
  why = "standard input is no console (wine gives one under a pseudo-terminal)";
  return false;
}

namespace {

// The console's own input or output, whatever the test's standard streams are.
HANDLE open_console(const wchar_t *name) {
  SECURITY_ATTRIBUTES none = {sizeof none, nullptr, FALSE};
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &none,
                     OPEN_EXISTING, 0, nullptr);
}

// The test itself lives on the console too: a Ctrl-C typed while the
// console still takes it for a signal is not the test's end.
BOOL WINAPI keep_running(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }

}  // namespace

ConsoleSession::ConsoleSession(const Launch &launch) {
  // Returning TRUE from the handler marks Ctrl-C and Ctrl-Break as dealt with; other console
  // events go on to the default handler.
  SetConsoleCtrlHandler(keep_running, TRUE);
  HANDLE input = open_console(L"CONIN$");
  HANDLE output = open_console(L"CONOUT$");
  HANDLE err_read, err_write;
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE ||
      !make_pipe(err_read, err_write))
    std::abort();
  input_ = value_of(input);
  output_ = value_of(output);
  err_ = value_of(err_read);
  DWORD mode = 0;
  GetConsoleMode(input, &mode);
  // The mode is noted before the program starts, as wait_for_key_mode recognises the program's own
  // mode by its difference from this one.
  at_start_ = mode;
  CONSOLE_SCREEN_BUFFER_INFO screen;
  // Rows above the cursor hold what was written before this session, and screen() starts reading
  // here to leave them out.
  if (GetConsoleScreenBufferInfo(output, &screen)) first_row_ = screen.dwCursorPosition.Y;
  HANDLE process = start_process(launch, input, output, err_write, nullptr, why_not_started_);
  // The test's copy of the write end goes even when the start failed, so that reading err_ can
  // come to an end.
  CloseHandle(err_write);
  if (process) child_ = value_of(process);
}

ConsoleSession::~ConsoleSession() {
  end_child(child_);
  for (std::intptr_t end : {input_, output_, err_}) CloseHandle(handle_of(end));
}

std::string ConsoleSession::screen() const {
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!GetConsoleScreenBufferInfo(handle_of(output_), &screen)) return "";
  // Both the first row and the cursor's row count: from row 10 to a cursor on row 12 is 3 rows,
  // which at 80 columns is 240 characters. A cursor above the first row gives none.
  DWORD rows = static_cast<DWORD>(std::max(screen.dwCursorPosition.Y - first_row_ + 1, 0));
  std::string text(rows * static_cast<DWORD>(screen.dwSize.X), ' ');
  DWORD read = 0;
  ReadConsoleOutputCharacterA(handle_of(output_), text.data(), static_cast<DWORD>(text.size()),
                              COORD{0, first_row_}, &read);
  // The rows follow one another without newlines and keep their trailing spaces, so text that
  // wraps at the right edge is still found in one piece.
  text.resize(read);
  return text;
}

bool ConsoleSession::wait_for(const std::string &text, std::chrono::milliseconds limit) const {
  Clock::time_point deadline = Clock::now() + scaled(limit);
  // The screen is looked at first, so text already there counts even when the program has ended or
  // the limit is 0.
  while (screen().find(text) == std::string::npos) {
    if (!running() || Clock::now() > deadline) return false;
    Sleep(5);
  }
  return true;
}

unsigned long ConsoleSession::input_mode() const {
  DWORD mode = 0;
  GetConsoleMode(handle_of(input_), &mode);
  return mode;
}

bool ConsoleSession::wait_for_key_mode(std::chrono::milliseconds limit) const {
  Clock::time_point deadline = Clock::now() + scaled(limit);
  // Any change of the input mode ends the wait. The program's end or the limit gives false.
  while (input_mode() == at_start_) {
    if (!running() || Clock::now() > deadline) return false;
    Sleep(5);
  }
  return true;
}

void ConsoleSession::type(const std::string &keys) {
  for (char key : keys) {
    INPUT_RECORD records[2] = {};
    for (int i = 0; i < 2; ++i) {
      records[i].EventType = KEY_EVENT;
      // Each key is sent as two records, pressed and then released, as a keyboard would send them.
      records[i].Event.KeyEvent.bKeyDown = i == 0;
      records[i].Event.KeyEvent.wRepeatCount = 1;
      records[i].Event.KeyEvent.uChar.AsciiChar = key;
      // Characters 1 to 31 are marked as typed with Ctrl held, so 3 arrives as Ctrl-C. Bytes above
      // 127 are negative where char is signed, and the first test leaves them out.
      if (key > 0 && key < ' ') records[i].Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
    }
    DWORD written = 0;
    if (!WriteConsoleInputA(handle_of(input_), records, 2, &written) || written != 2)
      ADD_FAILURE() << system_error("WriteConsoleInputA");
  }
}

bool ConsoleSession::running() const {
  return child_ >= 0 && WaitForSingleObject(handle_of(child_), 0) == WAIT_TIMEOUT;
}

Finished ConsoleSession::finish(std::chrono::milliseconds limit) {
  Finished finished;
  if (child_ < 0) {
    // The program was never started, so the reason kept by the constructor takes the place of its
    // standard error.
    finished.err = why_not_started_;
    return finished;
  }
  reap(child_, Clock::now() + scaled(limit), finished);
  child_ = -1;
  // Only standard error comes through a pipe; what the program wrote to the console is read with
  // screen(), and out stays empty.
  finished.err = drain(err_, Clock::now() + scaled(std::chrono::seconds(5)));
  return finished;
}

}  // namespace testing_support
