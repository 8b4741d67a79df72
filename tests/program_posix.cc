// SPDX-License-Identifier: MIT
// Process launching for the tests of quote-door on POSIX: fork, pipes,
// socket pairs and pseudo-terminals.
#include "tests/program_posix.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// The descriptor and the process id that Peer keeps in its portable fields.
int fd(std::intptr_t value) { return static_cast<int>(value); }
pid_t pid(std::intptr_t value) { return static_cast<pid_t>(value); }

// A mount namespace of the process's own, where /proc is an empty tmpfs.
bool hide_proc() {
  // The second mount makes the whole tree private first: with shared propagation left on, the
  // tmpfs over /proc would spread back to the namespace the process came from. The chain stops at
  // the first failure, so errno still belongs to the call that failed, and can_run_without_proc
  // reports it.
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("empty", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k") == 0;
}

// In the child: the environment, the folder, then the program.
[[noreturn]] void exec_child(const Launch &launch, int keep = -1) {
  // Each stage that can fail has its own status: 125 for the namespace, 126 for the folder or a
  // limit, 127 when the program cannot be executed. _exit leaves out the exit handlers and the
  // unflushed stdio buffers that fork copied from the test.
  if (launch.without_proc && !hide_proc()) _exit(125);
  for (const std::string &entry : launch.env) {
    // The first equals sign divides name from value, so a value may hold more of them: A=b=c sets
    // A to b=c. A= sets an empty value, while A alone removes the variable.
    size_t equals = entry.find('=');
    if (equals == std::string::npos)
      unsetenv(entry.c_str());
    else
      setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
  }
  // This comes before execv, so a relative args[0] is looked up from the new folder.
  if (!launch.cwd.empty() && chdir(launch.cwd.c_str()) != 0) _exit(126);
  for (auto [resource, value] : launch.rlimits) {
    // Soft and hard limit are the same, so an unprivileged program cannot raise its own limit
    // again.
    rlimit limit = {static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
    if (setrlimit(resource, &limit) != 0) _exit(126);
  }
  // Only the standard streams, and the one kept: the test runner's own
  // descriptors are not the program's.
  if (keep > 3) close_range(3, static_cast<unsigned>(keep) - 1, 0);
  // With keep at 7 the two calls close 3 to 6 and then 8 upwards; with keep at 3 the first is
  // skipped and this one starts at 4; with keep at -1 or 0 it starts at 3.
  close_range(std::max(3, keep + 1), ~0U, 0);
  // The array borrows the characters of launch.args, which stay alive until execv replaces the
  // process, and ends with the null pointer that execv requires.
  std::vector<char *> argv;
  for (const std::string &arg : launch.args) argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// qemu-user reports a signal that ends its program, as the program's own
// standard error would not: that line is the emulator's, not the program's.
std::string without_emulator_line(std::string text) {
  if (!under_emulator()) return text;
  size_t line = text.rfind("qemu: uncaught target signal ");
  // The line goes only when its newline is the last character of the text. If the newline is
  // missing, find gives npos, which plus one is 0 and never the size of a text that holds the
  // message, so the text is kept whole.
  if (line != std::string::npos && text.find('\n', line) + 1 == text.size()) text.erase(line);
  return text;
}

// A child that has ended either exited or was killed by a signal, so one of the two fields is set
// and the other keeps its initial value.
void record_status(int status, Finished &finished) {
  if (WIFEXITED(status)) finished.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) finished.signal = WTERMSIG(status);
}

// Waits for the child until the deadline; kills it past that. Only a child
// that was started is waited for or killed: kill(-1) would reach every
// process the user may signal.
void reap(pid_t child, Clock::time_point deadline, Finished &finished) {
  // Zero is refused as well as -1, because kill(0) would signal the test's own process group.
  if (child <= 0) return;
  int status = 0;
  // The child is looked at before the clock, so one that has already ended has its status recorded
  // even when the deadline has passed.
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      finished.timed_out = true;
      kill(child, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait soon collects the child and leaves no
      // zombie. The status is not recorded: the signal was the test's doing, and timed_out alone
      // tells the story.
      waitpid(child, &status, 0);
      return;
    }
    usleep(2000);
  }
  record_status(status, finished);
}

}  // namespace

bool can_run_without_proc(std::string &why) {
#ifdef QUOTE_SANITIZE
  why = "the sanitizers read /proc when the program ends";
  return false;
#endif
#ifdef QUOTE_TEST_EMULATOR
  why = "under an emulator, which reads /proc itself and starts the program through a script";
  return false;
#endif
  // The probe runs in a child because unshare and the mounts would otherwise change what the test
  // process itself sees under /proc.
  pid_t child = fork();
  if (child < 0) {
    why = std::string("cannot fork: ") + std::strerror(errno);
    return false;
  }
  // The exit status carries errno back to the parent: 0 means the mounts worked, and an error
  // number fits in the eight bits that an exit status has.
  if (child == 0) _exit(hide_proc() ? 0 : errno);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    why = "the probe for a mount namespace did not exit";
    return false;
  }
  if (WEXITSTATUS(status) == 0) return true;
  why = std::string("no mount namespace with a /proc of its own here: ") +
        std::strerror(WEXITSTATUS(status));
  return false;
}

Finished run_program(const Launch &launch) {
  Finished finished;
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) std::abort();
  pid_t child = fork();
  // No child exists here, so both ends of all three pipes are still the test's to close, and the
  // reason is handed back as the program's standard error.
  if (child < 0) {
    finished.err = std::string("cannot fork: ") + std::strerror(errno);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    return finished;
  }
  if (child == 0) {
    if (launch.input_from_dev_null) {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
    } else {
      dup2(in[0], 0);
    }
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The pipe ends go before the handed descriptor is placed. Closed afterwards, one whose number
    // equals descriptor_at would take the handed descriptor with it.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (launch.descriptor >= 0) {
      if (launch.descriptor != launch.descriptor_at)
        dup2(fd(launch.descriptor), launch.descriptor_at);
      // open_not_a_line opens with close-on-exec, and a descriptor already at its number is not
      // duplicated. Without clearing the flag, execv would close it before the program could look
      // at it.
      fcntl(launch.descriptor_at, F_SETFD, 0);
    }
    exec_child(launch, launch.descriptor >= 0 ? launch.descriptor_at : -1);
  }
  // The test lets go of the child's ends: while it held a write end of its own, reading the output
  // would never come to an end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A program may end without reading its input. The write then fails with EPIPE and closes the
  // pipe, where the signal's default action would end the test. The setting is for the whole
  // process and is not undone.
  signal(SIGPIPE, SIG_IGN);

  Clock::time_point deadline = Clock::now() + scaled(launch.limit);
  size_t written = 0;
  int to_child = in[1];
  // With nothing to send, closing the pipe at once gives the program end of file on its first
  // read.
  if (launch.input.empty()) {
    close(to_child);
    to_child = -1;
  }
  // poll passes over negative descriptors, so setting an entry to -1 retires that stream and the
  // array keeps its shape. Index 0 is standard output, 1 standard error, 2 the input.
  pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {to_child, POLLOUT, 0}};
  // Only the two outputs keep the loop going; input still unsent does not. The 50 ms limit on poll
  // brings the deadline up for checking even when the program is silent.
  while ((fds[0].fd >= 0 || fds[1].fd >= 0) && Clock::now() < deadline) {
    if (poll(fds, 3, 50) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN: a closed pipe can report POLLHUP alone, and
      // the read that returns 0 is what retires it.
      if (fds[i].fd < 0 || !fds[i].revents) continue;
      char buffer[65536];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0)
        (i == 0 ? finished.out : finished.err).append(buffer, static_cast<size_t>(got));
      else {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents) {
      ssize_t sent = write(fds[2].fd, launch.input.data() + written, launch.input.size() - written);
      if (sent > 0) written += static_cast<size_t>(sent);
      if (sent <= 0 || written == launch.input.size()) {
        close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  for (const pollfd &fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  // The deadline is the one the loop used, so a program that closes its outputs and runs on gets
  // only the rest of the same limit.
  reap(child, deadline, finished);
  finished.err = without_emulator_line(std::move(finished.err));
  return finished;
}

pid_t start_program(const Launch &launch, const std::string &out_file,
                    const std::string &err_file) {
  pid_t child = fork();
  if (child == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (int fd : {in, out, err})
      if (fd > 2) close(fd);
    // No descriptor is kept, so Launch::descriptor has no effect on a program started this way.
    exec_child(launch);
  }
  return child;
}

Finished wait_program(pid_t child, Clock::time_point deadline) {
  Finished finished;
  Clock::time_point now = Clock::now();
  // Only the time still left goes through scaled(). A deadline already past is handed on as it is,
  // and reap then takes one look at the child before it kills it.
  reap(child, deadline > now ? now + scaled(deadline - now) : deadline, finished);
  return finished;
}

std::intptr_t open_not_a_line(NotALine kind, const std::string &file, const std::string &folder) {
  if (kind == NotALine::RegularFile) return open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (kind == NotALine::Folder) return open(folder.c_str(), O_RDONLY | O_CLOEXEC);
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  // The port stays 0 from the zeroed address, so bind picks a free one and tests running side by
  // side do not collide.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (kind == NotALine::ListeningSocket &&
      (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, 1)))
    ADD_FAILURE() << "cannot listen on 127.0.0.1";
  return fd;
}

void close_handed(std::intptr_t handed) {
  if (handed >= 0) close(fd(handed));
}

// The program sees the descriptor under the number run_program places it at, not under the number
// the test holds.
std::string handed_number(const Launch &launch) { return std::to_string(launch.descriptor_at); }

Peer::~Peer() {
  // A result of 0 means the child still runs. Any other result means there is nothing to kill, and
  // a child that had ended was collected by this very call.
  if (child_ > 0 && waitpid(pid(child_), nullptr, WNOHANG) == 0) {
    kill(pid(child_), SIGKILL);
    waitpid(pid(child_), nullptr, 0);
  }
  if (peer_ >= 0) close(fd(peer_));
}

void Peer::read_available(std::chrono::milliseconds wait) {
  if (peer_ < 0) return;
  pollfd ready = {fd(peer_), POLLIN, 0};
  while (poll(&ready, 1, static_cast<int>(wait.count())) > 0) {
    char buffer[4096];
    ssize_t got = read(fd(peer_), buffer, sizeof buffer);
    if (got <= 0) return;
    screen_.append(buffer, static_cast<size_t>(got));
    // Only the first bytes are worth waiting for. After them the loop takes what is already there
    // and returns, so a program that pauses between two writes may need a second call.
    wait = std::chrono::milliseconds(0);
  }
}

void Peer::type(const std::string &keys) {
  if (write(fd(peer_), keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::abort();
}

bool Peer::running() const {
  siginfo_t info = {};
  return child_ > 0 &&
         waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

void Peer::send_signal(int signal) {
  if (child_ > 0) kill(pid(child_), signal);
}

Finished Peer::finish_peer(std::chrono::milliseconds limit) {
  Finished finished;
  reap(pid(child_), Clock::now() + scaled(limit), finished);
  // The process id is free for reuse once collected, so the destructor must not find it here. When
  // fork failed, child_ was already -1, reap did nothing, and the reason in screen_ goes out as
  // the output.
  child_ = -1;
  read_available(std::chrono::milliseconds(0));
  finished.out = without_emulator_line(screen_);
  return finished;
}

TerminalSession::TerminalSession(const Launch &launch, bool relayed) {
  int master = -1;
  if (openpty(&master, &slave_, nullptr, nullptr, nullptr) != 0) std::abort();
  peer_ = master;
  // The settings are taken before the fork, so they cannot already contain a change made by the
  // program.
  tcgetattr(slave_, &at_start_);
  child_ = fork();
  if (child_ < 0) screen_ = std::string("cannot fork: ") + std::strerror(errno);
  if (child_ == 0) {
    // A new session has no controlling terminal, which TIOCSCTTY requires; with the terminal made
    // the controlling one, its Ctrl-C and /dev/tty work for the program.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(slave_, fd);
    exec_child(launch);
  }
  if (!relayed) return;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
  // From here the destructor of this class closes the terminal's master side, and Peer's closes
  // the socket that the test now reads and types on.
  master_ = master;
  peer_ = pair[0];
  caller_side_ = pair[1];
  relay_ = std::thread(&TerminalSession::relay, this, master_, caller_side_);
}

// Copies each way as bytes come, until told to stop; bounded by a minute.
void TerminalSession::relay(int master, int caller_side) {
  Clock::time_point deadline = Clock::now() + std::chrono::minutes(1);
  pollfd fds[2] = {{caller_side, POLLIN, 0}, {master, POLLIN, 0}};
  while (!stop_relay_ && Clock::now() < deadline) {
    if (poll(fds, 2, 20) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      char buffer[4096];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      // The other entry of the pair is the destination: 1 - 0 is the terminal, 1 - 1 the caller.
      // End of file, an error or a short write ends the relay in both directions.
      if (got <= 0 || write(fds[1 - i].fd, buffer, static_cast<size_t>(got)) != got) return;
    }
  }
}

TerminalSession::~TerminalSession() {
  // The thread is joined before its descriptors are closed, since it could otherwise use a number
  // that has been given to something else. It notices the flag within one 20 ms poll.
  stop_relay_ = true;
  if (relay_.joinable()) relay_.join();
  for (int fd : {slave_, master_, caller_side_})
    if (fd >= 0) close(fd);
}

std::string TerminalSession::bbs_reads(std::chrono::milliseconds wait) {
  termios raw = settings();
  cfmakeraw(&raw);
  // In line mode, typed bytes without a newline would not count as readable; raw mode releases
  // them. TCSANOW keeps the waiting input, which TCSAFLUSH would discard. The change stays, so
  // settings() must be read before this call to learn what the program left behind.
  tcsetattr(slave_, TCSANOW, &raw);
  std::string read_back;
  pollfd ready = {slave_, POLLIN, 0};
  while (poll(&ready, 1, static_cast<int>(wait.count())) > 0) {
    char buffer[4096];
    ssize_t got = read(slave_, buffer, sizeof buffer);
    if (got <= 0) break;
    read_back.append(buffer, static_cast<size_t>(got));
  }
  return read_back;
}

SocketSession::SocketSession(int at, const std::string &typed_before, bool caller_on_stderr,
                             bool bbs_keeps_line, bool takes_nothing)
    : at_(at), caller_on_stderr_(caller_on_stderr), bbs_keeps_line_(bbs_keeps_line) {
  if (takes_nothing) ADD_FAILURE() << "a socket pair always takes some: use a TerminalSession";
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair)) std::abort();
  // These bytes are in the socket before any program exists, so the program finds them waiting
  // when it starts.
  if (!typed_before.empty() && write(pair[0], typed_before.data(), typed_before.size()) !=
                                   static_cast<ssize_t>(typed_before.size()))
    std::abort();
  peer_ = pair[0];
  line_ = pair[1];
}

std::string SocketSession::handle() const { return std::to_string(at_); }

void SocketSession::start(const Launch &launch) {
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) std::abort();
  int line = fd(line_);
  int at = at_;
  child_ = fork();
  if (child_ < 0) screen_ = std::string("cannot fork: ") + std::strerror(errno);
  if (child_ == 0) {
    int null = open("/dev/null", O_RDONLY);
    // With at 0 the line is both standard input and output. Otherwise input is /dev/null, output
    // goes to the pipe, and the line sits at its own number.
    dup2(at == 0 ? line : null, 0);
    dup2(at == 0 ? line : out[1], 1);
    dup2(caller_on_stderr_ ? line : err[1], 2);
    if (at > 2) dup2(line, at);
    fcntl(at, F_SETFD, 0);  // dup2 onto its own number keeps close-on-exec
    // The flag belongs to the open file description, not to the number, so with at 0 the copy that
    // the BBS keeps becomes nonblocking too.
    if (launch.nonblocking_input) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
    exec_child(launch, at);
  }
  // Unless the BBS keeps it, the test's copy is closed, and the caller's side then sees the line
  // end when the program's copies are gone.
  if (bbs_keeps_line_)
    bbs_ = line;
  else
    close(line);
  line_ = -1;
  close(out[1]);
  close(err[1]);
  out_ = out[0];
  err_ = err[0];
}

SocketSession::~SocketSession() {
  for (std::intptr_t end : {line_, out_, err_, bbs_})
    if (end >= 0) close(fd(end));
}

std::string SocketSession::bbs_reads(std::chrono::milliseconds wait) {
  std::string read;
  pollfd ready = {fd(bbs_), POLLIN, 0};
  while (bbs_ >= 0 && poll(&ready, 1, static_cast<int>(wait.count())) > 0) {
    char buffer[4096];
    ssize_t got = recv(fd(bbs_), buffer, sizeof buffer, MSG_DONTWAIT);
    if (got <= 0) break;
    read.append(buffer, static_cast<size_t>(got));
  }
  return read;
}

void SocketSession::hang_up() {
  close(fd(peer_));
  // With -1 here read_available returns at once and the destructor closes nothing, but type()
  // aborts, as there is no line to write to.
  peer_ = -1;
}

// What is left in a pipe whose writer has gone.
static std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  return text;
}

Finished SocketSession::finish(std::chrono::milliseconds limit, std::string *stdout_text) {
  // The pipes are read only after the program ends, so what it writes to them must fit in their
  // buffers or it blocks until the limit.
  Finished finished = finish_peer(limit);
  // The program has ended, so its pipes hold all they will.
  finished.err = without_emulator_line(drain(fd(err_)));
  std::string out = drain(fd(out_));
  if (stdout_text) *stdout_text = out;
  return finished;
}

termios TerminalSession::settings() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

bool same_settings(const termios &a, const termios &b) {
  // The fields are compared one by one, as whole structures could differ in padding or in members
  // that do not matter here.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace testing_support
