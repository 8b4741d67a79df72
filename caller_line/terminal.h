// SPDX-License-Identifier: MIT
// The caller's terminal in the key wait (a BBS's caller's, the whole run), and
// the signals around the run: the terminal comes back as it was however the
// program ends or stops.
#ifndef CALLER_LINE_TERMINAL_H
#define CALLER_LINE_TERMINAL_H

#include <chrono>

#include "common/line_handle.h"

namespace door {

// While it lives, a terminal on handle gives one key at a time, without Enter
// and without echo; with keys_only (a BBS's caller) Ctrl-C, Ctrl-\ and Ctrl-Z
// are keys too, so that a caller cannot kill or stop the node, and CR stays
// CR. One made while another lives changes nothing. Its settings come back as
// they were when it ends, when a signal (on Windows Ctrl-C, Ctrl-Break or the
// console's close) ends the program meanwhile (after a colour reset on reset,
// when that is not NoLine, for all but a hang-up), and while Ctrl-Z has the
// program stopped. A signal that the parent ignores stays ignored. On
// anything but a terminal it changes nothing.
class KeyMode {
 public:
  KeyMode(LineHandle handle, bool keys_only, LineHandle reset);
  ~KeyMode();
  KeyMode(const KeyMode &) = delete;
  KeyMode &operator=(const KeyMode &) = delete;

 private:
  bool owner_ = false;  // this one set the terminal, and puts it back
};

// Puts the terminal of a living KeyMode back as it was, from anywhere, a
// signal handler included; the program is about to end.
void put_terminal_back();

// POSIX, for a process that outlives the one in the key wait: keeps the
// settings the terminal on handle is to get back (those a living KeyMode
// found, else its settings now). put_kept_terminal_back sets them as
// KeyMode's end does: once the output has drained, dropping what a local
// terminal (not keys_only) typed meanwhile; or, at_once, when the process
// that wrote was ended and its output may never drain (a caller who sent
// XOFF). Nothing on anything but a terminal.
void keep_terminal(LineHandle handle, bool keys_only);
void put_kept_terminal_back(bool at_once);

// While it lives, the ANSI escapes written to a console on handle show as
// colours (Windows 10 and later), its settings put back as with KeyMode; a
// terminal elsewhere shows them by itself.
class AnsiColors {
 public:
  explicit AnsiColors(LineHandle handle);
  ~AnsiColors();
  AnsiColors(const AnsiColors &) = delete;
  AnsiColors &operator=(const AnsiColors &) = delete;
};

// A write to a caller who has hung up fails, rather than ending the program.
void survive_a_broken_line();

// A BBS's caller hanging up (SIGHUP; on Windows the console's close) ends the
// run at once, quietly, with status 0; unless the parent ignores SIGHUP. A
// socket's hang-up is the key wait's to see.
void end_quietly_on_hangup();

// What a run ended quietly (a hang-up, the backstop below) still does before
// it ends: an async-signal-safe function, such as writing the log's line (on
// Windows it runs on a thread of its own, beside the program's).
void before_quiet_end(void (*last_step)());

// Ends the run with status 0 at the given time, whatever it is doing then (a
// file that reads slowly, a caller who takes no output), with the terminal
// restored. The key wait and the output end by the deadline on their own;
// this is the backstop.
void end_run_at(std::chrono::steady_clock::time_point when);

}  // namespace door

#endif
