// SPDX-License-Identifier: MIT
// quote-door: runs the quote plug-in for a person at a terminal, or for a
// caller of a BBS, as a door.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bbs_files/drop_file.h"
#include "caller_line/screen_probe.h"
#include "caller_line/terminal.h"
#include "common/diagnostics.h"
#include "common/home_drive.h"
#include "common/long_path.h"
#include "common/platform.h"
#include "door/caller_connection.h"
#include "door/configuration.h"
#include "door/confinement.h"
#include "door/door_host.h"
#include "door/drop_file_report.h"
#include "door/locate.h"
#include "door/memory_report.h"
#include "door/options.h"
#include "door/quote_of_the_day.h"
#include "door/read_plan.h"
#include "door/served_quote_file.h"
#include "door/supervisor.h"
#include "host/contract_values.h"
#include "quote_format/quote_filter.h"
#include "runtime/plugin_loader.h"
#include "runtime/runtime.h"
#include "sysop_tools/tools.h"

namespace {

using namespace std::chrono_literals;

// A door's run ends by then unless the caller's time left is shorter.
constexpr int DoorTimeout = 300;
// The key wait and the output end at the deadline by themselves; whatever
// else still runs (a slow file) is ended this long after it, in a run of one
// process (the supervisor ends a supervised one).
constexpr auto Backstop = 1s;

int fail(const std::string &message, int status) {
  door::diagnose(message);
  return status;
}

// --help and --version: a write error on standard output is an error too.
int print(const std::string &text) {
  if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0)
    return fail(std::string("write error: ") + std::strerror(errno), 1);
  return 0;
}

bool wants_color(std::optional<door::ColorMode> mode, const door::Line &line, bool ansi) {
  if (!mode && line.door) return ansi;
  if (mode && *mode != door::ColorMode::Auto) return *mode == door::ColorMode::Always;
  const char *no_color = std::getenv("NO_COLOR");
  return door::line_system::is_terminal(line.out) && !(no_color && *no_color);
}

// The caller's line from the drop file; false after saying why it cannot serve.
// Its descriptor (or handle) is checked before anything else is opened, which
// could otherwise take that number.
// With --connect the drop file's descriptor is not read, and not touched.
bool door_line(const door::Options &options, door::DropFile &drop, door::Line &line) {
  std::string error;
  if (!door::read_drop_file(options.drop_file, options.drop_format, drop, error,
                            !options.connect)) {
    door::diagnose(error);
    return false;
  }
  if (drop.descriptor) {
    door::LineHandle handle = *drop.descriptor;
    door::LineHandle own = door::line_system::own_line(handle);
    std::string why = door::line_system::why_not_a_line(own);
    if (!why.empty()) {
      door::diagnose("the drop file " + options.drop_file + " names " + door::LineHandleWord + " " +
                     std::to_string(handle) + ", which " + why);
      return false;
    }
    line.in = line.out = own;
  }
  line.door = true;
  return true;
}

// A door run's messages could reach the caller on standard input or output
// (a BBS's pty is all three), before the caller's line is known and after.
void keep_messages_off_the_caller(bool door_run) {
  if (door_run && (door::shares_standard_error(door::standard_input()) ||
                   door::shares_standard_error(door::standard_output())))
    runtime::silence_messages();
}

// The folder that the plug-in's drive C: stands for, or empty after saying why.
// A --home that does not exist or is no folder is a bad value (status 2);
// one that cannot be opened for another reason is an error (status 1).
std::string home_folder(const door::Options &options, const std::string &home, int &status) {
  int error = 0;
  std::string opened = door::open_folder(home, error);
  if (!opened.empty()) return opened;
  bool bad_value = !options.home.empty() && (error == ENOENT || error == ENOTDIR);
  bool on_command_line = options.home_named == "--home";
  std::string message = options.home.empty() ? "cannot open the quotes' folder " + home
                                             : options.home_named + " " + home;
  status = fail(
      message + ": " + std::strerror(error) + (bad_value && on_command_line ? " (see --help)" : ""),
      bad_value ? 2 : 1);
  return "";
}

// The tables for bytes 128-255 that a run may show: only those its
// character set, or a probe, may need, as each is 4 KB that a run would
// otherwise touch; built before the sandbox, which keeps iconv from its
// modules. Utf8 is none when the system cannot convert.
struct HighBytes {
  std::unique_ptr<std::array<std::string, 128>> utf8;
  std::unique_ptr<std::array<std::string, 128>> ascii;

  HighBytes(door::Charset charset, bool probe) {
    if (charset == door::Charset::Utf8 || probe) {
      utf8 = std::make_unique<std::array<std::string, 128>>();
      if (!door::cp437_to_utf8(*utf8)) utf8.reset();
    }
    if (charset == door::Charset::Ascii || probe) {
      ascii = std::make_unique<std::array<std::string, 128>>();
      door::cp437_to_ascii(*ascii);
    }
  }
  // None for code page 437, whose bytes go out as they are. UTF-8 found on
  // a system that cannot convert shows as ASCII, which a UTF-8 terminal shows too.
  const std::array<std::string, 128> *table(door::Charset charset) const {
    if (charset == door::Charset::Utf8 && utf8) return utf8.get();
    if (charset == door::Charset::Utf8 || charset == door::Charset::Ascii) return ascii.get();
    return nullptr;
  }
};

std::optional<size_t> length_of(std::optional<int32_t> option) {
  if (!option) return std::nullopt;
  return static_cast<size_t>(*option);
}

bool needs_bundled_module(const door::Options &options) {
  bool tool = options.action == door::Action::Tool;
  return options.plugin.empty() && (options.action == door::Action::Run ||
                                    (tool && door::tool_row(options.tool).runs_module));
}

// A tool that runs the module gives it the home; one that reads named files,
// or fortune files, needs none.
bool needs_bundled_home(const door::Options &options) {
  if (!options.home.empty()) return false;
  if (options.action == door::Action::Run) return true;
  const door::ToolRow &tool = door::tool_row(options.tool);
  bool named_file = !options.operands.empty() || !options.files.empty();
  return tool.runs_module || (tool.reads == door::ToolReads::QuoteFiles && !named_file);
}

// The door's own connection, which it ends cleanly itself: one it made
// (--connect), or one it serves with no BBS in between. A line that a BBS
// handed down is the BBS's to end.
bool owns_connection(const door::Options &options) {
  return options.connect ||
         (options.telnet == door::Telnet::Mode::Serve && options.drop_file.empty());
}

// What the supervisor of the run knows by itself: the log's fields but the
// quote, the deadline, the caller's line, the caller's record; and the quote
// files that the child keeps open.
door::Supervision supervision(const door::Line &line, const door::DropFile &drop,
                              const std::string &log, const std::vector<std::string> &operands,
                              const door::ReadPlan &plan, door::CallerMemory *caller) {
  door::Supervision run = {.deadline = line.deadline,
                           .line_in = line.in,
                           .line_out = line.out,
                           .door = line.door,
                           .log = log,
                           .node = drop.node,
                           .user = drop.user,
                           .label = operands.empty() ? DefaultLabel : operands[0],
                           .files = {},
                           .keep = {},
                           .caller = caller};
  for (const door::PlannedFile &file : plan.quote_files) {
    run.files.push_back(file.shown);
    if (file.held.fd() >= 0) run.keep.push_back(file.held.fd());
  }
  return run;
}

// The caller's line, as the options and the drop file make it, and the
// character set that the caller's screen is shown in.
struct CallerLine {
  door::Line line;
  door::DropFile drop;
  door::Charset charset = door::Charset::Auto;
  bool probe = false;  // the caller's terminal is asked what it shows
};

// The caller's line of a run or a tool: the drop file's, a connection of the
// door's own, or the standard streams; false after saying why (status 1).
bool open_caller_line(const door::Options &options, door::Clock::time_point start,
                      CallerLine &caller_line) {
  std::string error;
  door::Line &line = caller_line.line;
  door::DropFile &drop = caller_line.drop;
  bool door_run = door::is_door_run(options);
  if (door_run && !options.drop_file.empty() && !door_line(options, drop, line)) return false;
  if (options.telnet) {
    line.door = true;
    // A telnet client is a terminal of the ANSI kind, unless the drop file says otherwise.
    if (options.telnet == door::Telnet::Mode::Serve || options.drop_file.empty()) drop.ansi = true;
  }
  // A connection of the door's own is raw unless a telnet option says otherwise.
  bool drop_telnet = drop.telnet && !options.connect && !options.telnet_raw;
  if (options.telnet || drop_telnet)
    line.telnet = options.telnet.value_or(door::Telnet::Mode::Proxy);
  std::optional<long long> seconds = options.timeout;
  if ((line.door || door_run) && !seconds) seconds = DoorTimeout;
  if (seconds && drop.seconds_left) seconds = std::min(*seconds, *drop.seconds_left);
  if (seconds) line.deadline = start + std::chrono::seconds(*seconds);
  if (line.telnet == door::Telnet::Mode::Serve && !door::load_telnet(error)) {
    door::diagnose(error);
    return false;
  }
  if (door_run && options.connect && !door::connect_caller(*options.connect, line, error)) {
    door::diagnose(error);
    return false;
  }
  // A door's caller's terminal is asked, unless the drop file says it has no
  // ANSI; a terminal here shows the locale's set; anything else (a pipe, a
  // file) gets the quote file's bytes.
  door::Charset &charset = caller_line.charset;
  charset = options.charset;
  bool &probe = caller_line.probe;
  probe = charset == door::Charset::Auto && line.door && drop.ansi;
  if (charset == door::Charset::Auto && line.door && !drop.ansi)
    charset = door::Charset::Ascii;
  else if (charset == door::Charset::Auto && !line.door)
    charset = door::line_system::is_terminal(line.out) ? door::local_terminal_charset()
                                                       : door::Charset::Cp437;
  if (line.telnet == door::Telnet::Mode::Serve) {
    line.ask_type = probe;
    line.ask_size = !options.columns;
  }
  if (line.door) {
    door::keep_diagnostics_off(line.out);
    if (line.in != line.out) door::keep_diagnostics_off(line.in);
  }
  line.crlf =
      options.crlf || line.telnet || (line.door && !door::line_system::ends_lines_itself(line.out));
  return true;
}

// Everything a run or a tool reads, and how it shows what it reads.
struct Reads {
  std::string home_shown;  // the home as the sysop names it, or empty
  std::string module;
  door::ReadPlan plan;
  std::optional<HighBytes> high_bytes;
  bool color = false;
};

// Decides what the run or the tool reads; false after saying why, with the exit status.
// Program is argv[0], or null.
bool decide_reads(const door::Options &options, const CallerLine &caller_line,
                  const std::string &folder, const char *program, Reads &reads, int &status) {
  // The bundled module and quotes are found beside the program, never in the
  // working directory, which may be anyone's.
  if (folder.empty() && (needs_bundled_module(options) || needs_bundled_home(options))) {
    status = fail("cannot find the folder of this program" +
                      std::string(program && *program ? " (" + std::string(program) + ")" : "") +
                      ", which holds its module and quotes: no /proc/self/exe, and no such file "
                      "(--plugin and --home name them)",
                  1);
    return false;
  }
  // The home as the sysop names it, and as the plug-in's drive C: reaches it.
  std::string &home_shown = reads.home_shown;
  home_shown = !options.home.empty() ? options.home
               : folder.empty()      ? ""
                                     : door::bundled_home(folder);
  std::string home;
  if (!home_shown.empty() && (home = home_folder(options, home_shown, status)).empty())
    return false;

  reads.high_bytes.emplace(caller_line.charset, caller_line.probe);
  if (caller_line.charset == door::Charset::Utf8 && !reads.high_bytes->utf8) {
    status = fail(std::string("--charset=utf8: this system's ") + door::Cp437Converter +
                      " cannot convert code page 437",
                  1);
    return false;
  }

  // Everything the run or the tool reads, decided here: the sysop's tools
  // read their files and end (--list runs the module itself); a run opens
  // its quote files before it is confined.
  reads.module = door::canonical_module(options.plugin.empty() ? door::bundled_plugin(folder)
                                                               : options.plugin);
  reads.plan = door::plan_reads(options, home, home_shown, reads.module);
  reads.color = wants_color(options.color, caller_line.line, caller_line.drop.ansi);
  return true;
}

// A sysop's tool: reads its files and ends.
int run_tool(const door::Options &options, const door::QuoteFilter *filtered,
             const CallerLine &caller_line, Reads &reads) {
  std::string error;
  const door::ReadPlan &plan = reads.plan;
  std::vector<door::QuoteFile> files;
  for (const door::PlannedFile &file : plan.quote_files) {
    for (const std::string &note : file.notes) door::diagnose(note);
    files.push_back({file.path, file.shown});
  }
  const door::ToolRow &tool = door::tool_row(options.tool);
  // --check -D FILE: the drop file first, as a door run reads it.
  if (tool.reads_drop_file && !options.drop_file.empty() && door::report_drop_file(options) != 0)
    return 2;
  // --list loads its module before the sandbox, as a run does, so that no code is mapped after.
  runtime::Plugin listing;
  if (tool.runs_module && !listing.load(reads.module, error)) return fail(error, 1);
  // The callers' records are read before the sandbox, too.
  if (!options.remembered.empty() && !door::plan_remembered_list(options, filtered, files, error))
    return fail(error + " (see --help)", 2);
  std::string memory = options.tool == door::Tool::Check && !options.remember.empty()
                           ? door::memory_line(options)
                           : "";
  door::confine(options, plan);
  return door::run_tool({options.tool, files, plan.fortunes, &listing, reads.color,
                         reads.high_bytes->table(caller_line.charset), plan.configuration, memory,
                         options.remembered, filtered, options.pick, options.into, options.strict,
                         options.file_charset});
}

// A run: the module shows a quote to the caller and waits for the key.
// Program is argv[0], or null.
int run_door(const door::Options &options, const door::QuoteFilter *filtered,
             CallerLine &caller_line, Reads &reads, const char *program) {
  std::string error;
  door::Line &line = caller_line.line;
  const door::DropFile &drop = caller_line.drop;
  door::ReadPlan &plan = reads.plan;
  const HighBytes &high_bytes = *reads.high_bytes;
  door::Charset charset = caller_line.charset;
  bool probe = caller_line.probe;
  bool color = reads.color;
  door::explain_before_run(options.operands, !options.files.empty(), options.files_named);
  // Loaded before the quote files are opened, as the loader closes the
  // module's descriptor once it is mapped: a run of one quote file needs but
  // one descriptor past the standard streams (and the log's). It is unloaded
  // before the host goes, as its terminate hook may still call the host.
  runtime::Plugin plugin;
  if (!plugin.load(reads.module, error)) return fail(error, 1);
  door::open_quote_files(plan);

  // A caller's terminal gives single keys, unechoed, and no signals from here
  // to the end, so that no key can stop or kill the node.
  std::optional<door::AnsiColors> colors;
  if (color) colors.emplace(line.out);
  std::optional<door::KeyMode> caller_keys;
  if (line.door)
    caller_keys.emplace(
        line.in, true, color && door::line_system::is_terminal(line.out) ? line.out : door::NoLine);
  // A module that the runtime must end mid-call leaves the terminal as it was, too.
  runtime::before_fatal_exit(door::put_terminal_back);

  // A caller who hangs up ends the output, not the program: from the
  // connection's first bytes, a served telnet's opening, on.
  door::survive_a_broken_line();
  door::Connection connection(line);
  std::optional<int> columns = options.columns;
  if (!columns && door::line_system::is_terminal(line.out))
    columns = door::line_system::terminal_columns(line.out);
  door::Screen screen(connection, color, high_bytes.table(charset), columns.value_or(0));
  // The ways of choosing a quote that need more than the quotes: the date,
  // or the caller's record, read before the run is confined.
  std::optional<uint64_t> day;
  if (options.daily && !options.pick)
    day = door::day_key(door::daily_salt(options.daily_salt), std::time(nullptr));
  std::string none_left;
  std::optional<size_t> served = door::draw_quote_file(plan.quote_files, filtered, none_left, day);
  door::CallerMemory caller;
  if (!options.remember.empty() && !drop.user.empty() && served && !options.pick && !day) {
    std::string note;
    caller.open(options.remember, drop.user, plan.quote_files[*served].shown, note);
    if (!note.empty()) door::diagnose(note);
  }
  std::vector<std::string> operands =
      door::plugin_operands(options.operands, !options.files.empty());
  bool supervised = door::supervised(!options.no_sandbox, line.door, line.deadline.has_value(),
                                     !options.log.empty());
  door::DoorHost host(screen, connection,
                      {.pick = options.pick,
                       .no_wait = options.no_wait,
                       .home_shown = reads.home_shown,
                       .files = &plan.quote_files,
                       .served = served,
                       .none_left = none_left,
                       .filter = filtered,
                       .day = day,
                       .caller = caller.on() ? &caller : nullptr,
                       .log = supervised ? "" : options.log,
                       .node = drop.node,
                       .user = drop.user,
                       .label = operands.empty() ? "" : operands[0]});
  // The module's own code runs in a child from here on, which the first
  // process supervises; the first process never returns here.
  std::unique_ptr<door::SupervisorLink> supervisor;
  if (supervised) {
    supervisor = door::supervise(
        supervision(line, drop, options.log, operands, plan, caller.on() ? &caller : nullptr),
        error);
    if (!supervisor) return fail(error, 1);
    host.report_to(supervisor.get());
    // The child has the caller's order as read; the record is the supervisor's.
    caller.leave_file();
  }
  // From here on the run reads its quotes and talks to its caller, and nothing more.
  door::confine(options, plan, owns_connection(options) ? line.out : door::NoLine);
  // A run cut before its key wait still logs its line.
  door::before_quiet_end(door::RunLog::write_pending);
  if (line.door) door::end_quietly_on_hangup();
  if (line.deadline && !supervised) door::end_run_at(*line.deadline + Backstop);

  // The caller's terminal is asked once its keys are single, so that its
  // answers need no Enter, and once the module has loaded, so that a run
  // that cannot serve sends the caller nothing.
  if (probe || line.ask_size) {
    door::CallerScreen found = door::find_caller_screen(connection, probe);
    if (!options.columns && found.columns) columns = found.columns;
    screen.show_as(high_bytes.table(found.charset.value_or(charset)), columns.value_or(0));
    screen.send_first(found.erase);
  }
  plugin.bind(host.table, static_cast<runtime::Runtime *>(&host), door::HomeDrive);

  std::vector<const char *> arguments = {program ? program : "quote-door"};
  for (const std::string &operand : operands) arguments.push_back(operand.c_str());
  arguments.push_back(nullptr);
  int result = plugin.enter(static_cast<int16_t>(arguments.size() - 1), arguments.data());
  host.write_log();  // for a module that never waits for the key
  door::explain_after_run(host, options.operands, !options.files.empty());
  plugin.unload();
  screen.finish();
  if (owns_connection(options)) door::close_caller_connection(line);
  // A caller who has gone is no error of a door's; standard output that fails is one.
  if (!line.door && connection.write_error() != 0)
    return fail(
        std::string("cannot write to standard output: ") + std::strerror(connection.write_error()),
        1);
  // An exit status holds 0 to 255; anything else would wrap, perhaps to 0.
  if (result < 0 || result > 255)
    return fail("the module's entry returned " + std::to_string(result) + ", not 0 to 255", 1);
  return result;
}

}  // namespace

int main(int argc, char **argv) {
  auto start = door::Clock::now();
  const char *program = argc > 0 ? argv[0] : nullptr;
  // First: a file opened later on the number of a closed standard stream
  // would get the caller's screen or the messages.
  std::string error;
  bool streams_open = door::open_closed_standard_streams(error);
  door::line_system::use_binary_standard_streams();
  // Before anything could change the working directory that a relative argv[0] starts from.
  std::string folder = door::program_folder(program);
  door::set_program_name(program);
  if (!streams_open) return fail(error, 1);
  door::Options options;
  std::vector<std::string> args(argv + (argc > 0), argv + argc);
  if (!door::load_settings(args, door::default_config(folder), options, error)) {
    keep_messages_off_the_caller(door::names_door_run(args));
    return fail(error, 2);
  }
  keep_messages_off_the_caller(door::is_door_run(options));
  if (!options.remembered.empty() &&
      (options.action != door::Action::Tool || options.tool != door::Tool::List))
    return fail("--remembered goes with --list (see --help)", 2);
  switch (options.action) {
    case door::Action::Help:
      return print(door::usage(door::program_name()));
    case door::Action::Version:
      // The callers' memory is named when it is on.
      return print("quote-door " QUOTE_DOOR_VERSION "\nconfiguration: " + options.configuration +
                   "\n" + door::describe_confinement(options) +
                   (options.remember.empty() ? "" : door::memory_line(options) + "\n"));
    case door::Action::Run:
    case door::Action::Tool:
      break;
  }

  // A pattern that does not compile is a bad value, told before anything is read.
  door::QuoteFilter filter;
  if (!filter.set({options.match, options.ignore_case, length_of(options.at_most),
                   length_of(options.more_than)},
                  error))
    return fail("--match '" + options.match + "': " + error, 2);
  const door::QuoteFilter *filtered = filter.on() ? &filter : nullptr;

  CallerLine caller_line;
  if (!open_caller_line(options, start, caller_line)) return 1;
  Reads reads;
  int status = 0;
  if (!decide_reads(options, caller_line, folder, program, reads, status)) return status;
  if (options.action == door::Action::Tool) return run_tool(options, filtered, caller_line, reads);
  return run_door(options, filtered, caller_line, reads, program);
}
