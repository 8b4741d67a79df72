// SPDX-License-Identifier: MIT
// The caller's side of quote-door: where keys come from and output goes, the
// run's one deadline, and the rule for line ends. The screen and the key wait
// reach the caller only through it.
#ifndef CALLER_LINE_CONNECTION_H
#define CALLER_LINE_CONNECTION_H

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "caller_line/key_reader.h"
#include "caller_line/line_system.h"
#include "caller_line/output.h"
#include "caller_line/telnet.h"

namespace door {

struct Line {
  LineHandle in = standard_input();    // the keys
  LineHandle out = standard_output();  // the output
  // A BBS's caller: the end of input or a broken line is a hang-up, after
  // which nothing more is sent, and keys typed before the prompt do not count.
  bool door = false;
  bool crlf = false;                   // every LF goes out as CR LF
  std::optional<Telnet::Mode> telnet;  // the line speaks telnet
  // Serving telnet: the client is asked for its terminal's type, its window's size.
  bool ask_type = false;
  bool ask_size = false;
  std::optional<Clock::time_point> deadline;
};

class Connection : public Output {
 public:
  // Serving telnet, asks the client for character mode at once.
  explicit Connection(const Line &line);

  // Sends bytes to the caller, LF as CR LF when the line asks for it. Sends
  // nothing once the caller is gone, and gives up when the deadline passes
  // before the caller takes them.
  void send(std::string_view bytes) override;
  // Drops what the caller typed before now: on a BBS, the Enter that chose
  // the door is not the key that ends it.
  void drop_typeahead();
  // Waits for the next key: its byte, HOST_KEY_GONE or HOST_KEY_TIME_UP. In
  // door mode a lone LF or NUL first after the typeahead was dropped (the
  // rest of the menu's Enter) is not a key, nor is CR, LF or NUL soon after
  // the last byte sent; on a socket no byte after the key, and its Enter's
  // tail, is taken.
  int read_key();

  // What the caller sends until the time given (or the deadline, when
  // sooner), its telnet taken out, appended to data; false once that time
  // has passed, or the caller has gone.
  bool read_data(Clock::time_point until, std::string &data);
  // The caller's terminal has been asked where its cursor is: its reports
  // are no key, however late they come.
  void swallow_reports() { keys_.swallow_reports(); }
  // The line's telnet, or null.
  const Telnet *telnet() const { return telnet_.get(); }

  const Line &line() const { return line_; }
  // The caller hung up, or stopped taking output: nothing more is sent.
  bool gone() const { return gone_; }
  // The errno of a write to the caller that failed, or 0: outside door mode,
  // an error of the run.
  int write_error() const { return write_error_; }

 private:
  void write_all(std::string_view bytes);

  // What came in (left in a socket with peek), or -1 after a hang-up.
  std::ptrdiff_t read_some(char *bytes, size_t size, bool peek);
  void take_tail();

  Line line_;
  bool socket_out_ = false;
  bool socket_in_ = false;
  Clock::time_point sent_at_ = Clock::now();  // when the last byte went out
  bool gone_ = false;
  int write_error_ = 0;
  std::unique_ptr<Telnet> telnet_;
  KeyReader keys_;
};

}  // namespace door

#endif
