// SPDX-License-Identifier: MIT
// The console on Windows: its input and output modes, and a console control
// handler, which runs on a thread of its own, that puts them back.
#include <windows.h>

#include <algorithm>

#include "caller_line/terminal.h"
#include "common/ansi.h"

namespace door {

namespace {

// The console in the key wait, and the one that shows colours, for the handler.
volatile LONG InKeyMode = 0;
HANDLE Console = nullptr;
DWORD SavedInput = 0;
bool KeysOnly = false;
HANDLE ResetOn = INVALID_HANDLE_VALUE;
volatile LONG ShowsColors = 0;
const AnsiColors *ColorsOwner = nullptr;
HANDLE ColorConsole = nullptr;
DWORD SavedOutput = 0;
bool QuietOnClose = false;
void (*LastStep)() = nullptr;

[[noreturn]] void end_quietly() {
  put_terminal_back();
  if (LastStep) LastStep();
  ExitProcess(0);
}

// Ctrl-C, Ctrl-Break, the console closed, the user logged off. Closing a BBS
// caller's console is a hang-up: a quiet end. Otherwise the console is put
// back, and the default handler ends the program as it ends it anyway.
BOOL WINAPI on_console_event(DWORD event) {
  if (event == CTRL_CLOSE_EVENT && (QuietOnClose || (InKeyMode && KeysOnly))) end_quietly();
  if (InKeyMode && ResetOn != INVALID_HANDLE_VALUE) {
    DWORD wrote;
    WriteFile(ResetOn, AnsiReset, sizeof AnsiReset - 1, &wrote, nullptr);
  }
  put_terminal_back();
  return FALSE;
}

// The run's end, on a thread of the timer queue's.
void CALLBACK end_run(void *, BOOLEAN) { end_quietly(); }

}  // namespace

void put_terminal_back() {
  if (InterlockedExchange(&InKeyMode, 0)) SetConsoleMode(Console, SavedInput);
  if (InterlockedExchange(&ShowsColors, 0)) SetConsoleMode(ColorConsole, SavedOutput);
}

KeyMode::KeyMode(LineHandle handle, bool keys_only, LineHandle reset) {
  HANDLE console = reinterpret_cast<HANDLE>(handle);
  if (Console || !GetConsoleMode(console, &SavedInput)) return;
  owner_ = true;
  // Without ENABLE_PROCESSED_INPUT, Ctrl-C is a key and no control event.
  DWORD raw = SavedInput & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                               (keys_only ? ENABLE_PROCESSED_INPUT : 0));
  Console = console;
  KeysOnly = keys_only;
  ResetOn = reinterpret_cast<HANDLE>(reset);
  SetConsoleCtrlHandler(on_console_event, TRUE);
  // The flag first: an event between the two then finds the console to put back.
  InKeyMode = 1;
  // Arrows and function keys as the escape sequences a terminal sends, whose
  // first byte is the key, from Windows 10 on; before it they have no byte.
  if (!SetConsoleMode(console, raw | ENABLE_VIRTUAL_TERMINAL_INPUT) &&
      !SetConsoleMode(console, raw))
    InKeyMode = 0;
}

KeyMode::~KeyMode() {
  if (!owner_) return;
  // What a person typed after the key is not the shell's; a BBS caller's is the BBS's.
  if (InKeyMode && !KeysOnly) FlushConsoleInputBuffer(Console);
  if (InterlockedExchange(&InKeyMode, 0)) SetConsoleMode(Console, SavedInput);
  SetConsoleCtrlHandler(on_console_event, FALSE);
  Console = nullptr;
}

AnsiColors::AnsiColors(LineHandle handle) {
  HANDLE console = reinterpret_cast<HANDLE>(handle);
  DWORD mode;
  if (ColorsOwner || !GetConsoleMode(console, &mode) || (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING))
    return;
  ColorsOwner = this;
  SavedOutput = mode;
  ColorConsole = console;
  SetConsoleCtrlHandler(on_console_event, TRUE);
  ShowsColors = 1;
  // Before Windows 10 the console refuses the mode, and shows the escapes as they are.
  if (!SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) ShowsColors = 0;
}

AnsiColors::~AnsiColors() {
  if (ColorsOwner != this) return;
  if (InterlockedExchange(&ShowsColors, 0)) SetConsoleMode(ColorConsole, SavedOutput);
  SetConsoleCtrlHandler(on_console_event, FALSE);
  ColorsOwner = nullptr;
}

// A write to a broken pipe or socket fails on Windows; no signal ends the program.
void survive_a_broken_line() {}

// A hang-up on a socket is seen by the read; this is the console's close.
void end_quietly_on_hangup() {
  QuietOnClose = true;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void before_quiet_end(void (*last_step)()) { LastStep = last_step; }

void end_run_at(std::chrono::steady_clock::time_point when) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
  HANDLE timer;
  CreateTimerQueueTimer(&timer, nullptr, end_run, nullptr,
                        static_cast<DWORD>(std::clamp<long long>(left.count(), 1, 1LL << 31)), 0,
                        WT_EXECUTEONLYONCE);
}

}  // namespace door
