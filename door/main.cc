// quote-door: runs the quote plug-in for a person at a terminal, or for a
// caller on a BBS door's standard input and output.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "door/door_host.h"
#include "door/locate.h"
#include "door/options.h"
#include "door/sysop_services.h"
#include "door/tools.h"
#include "runtime/plugin_loader.h"

namespace {

// The folder the plug-in sees as drive C:, so that its 79-character paths
// reach the quotes from a folder of any depth.
constexpr char HomeDrive[] = "C:\\";

std::string Program = "quote-door";

int fail(const std::string &message, int status) {
  std::fprintf(stderr, "%s: %s\n", runtime::printable(Program).c_str(),
               runtime::printable(message).c_str());
  return status;
}

// --help and --version: a write error on standard output is an error too.
int print(const std::string &text) {
  if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0)
    return fail(std::string("write error: ") + std::strerror(errno), 1);
  return 0;
}

bool wants_color(door::ColorMode mode) {
  if (mode != door::ColorMode::Auto) return mode == door::ColorMode::Always;
  const char *no_color = std::getenv("NO_COLOR");
  return isatty(STDOUT_FILENO) && !(no_color && *no_color);
}

// The folder that the plug-in's drive C: stands for, or empty after saying why.
// A --home that does not exist or is no folder is a bad value (status 2);
// one that cannot be opened for another reason is an error (status 1).
std::string home_folder(const door::Options &options, const std::string &folder, int &status) {
  std::string home = options.home.empty() ? door::bundled_home(folder) : options.home;
  int error = 0;
  std::string opened = door::open_folder(home, error);
  if (!opened.empty()) return opened;
  bool bad_value = !options.home.empty() && (error == ENOENT || error == ENOTDIR);
  std::string message = options.home.empty() ? "cannot open the quotes' folder " + home
                                             : "--home " + home;
  status = fail(message + ": " + std::strerror(error) + (bad_value ? " (see --help)" : ""),
                bad_value ? 2 : 1);
  return "";
}

}  // namespace

int main(int argc, char **argv) {
  if (argc > 0) Program = std::filesystem::path(argv[0]).filename();
  door::Options options;
  std::string error;
  if (!door::parse_options(std::vector<std::string>(argv + (argc > 0), argv + argc), options,
                           error))
    return fail(error + " (see --help)", 2);
  if (options.action == door::Action::Help) return print(door::usage(Program));
  if (options.action == door::Action::Version) return print("quote-door " QUOTE_DOOR_VERSION "\n");

  std::string folder = door::program_folder();
  int status = 0;
  std::string home = home_folder(options, folder, status);
  if (home.empty()) return status;

  std::array<std::string, 128> utf8;
  if (options.utf8 && !door::cp437_to_utf8(utf8))
    return fail("--utf8: this system's iconv cannot convert code page 437", 1);

  // The sysop's tools read the quote file and end; --list runs the module itself.
  std::string home_shown = options.home.empty() ? door::bundled_home(folder) : options.home;
  std::string module = options.plugin.empty() ? door::bundled_plugin(folder) : options.plugin;
  if (door::is_tool(options.action))
    return door::run_tool(options, {home, home_shown, module, wants_color(options.color),
                                    options.utf8 ? &utf8 : nullptr});

  // The host outlives the module, whose terminate hook may still call it.
  door::Screen screen(STDOUT_FILENO, wants_color(options.color), options.utf8 ? &utf8 : nullptr);
  door::DoorHost host(screen, STDIN_FILENO, options.pick);
  host.drives['C' - 'A'] = home;
  // For the sysop: --file, --no-wait, a sound seed, and why no quote showed.
  door::install_sysop_services(host, options, home, home_shown);
  door::explain_before_run(options);
  runtime::Plugin plugin;
  if (!plugin.load(options.plugin.empty() ? door::bundled_plugin(folder) : options.plugin, error))
    return fail(error, 1);

  // A caller who hangs up ends the output, not the program.
  signal(SIGPIPE, SIG_IGN);
  plugin.bind(host.table, static_cast<runtime::Runtime *>(&host), HomeDrive);

  std::vector<const char *> arguments = {argc > 0 ? argv[0] : "quote-door"};
  std::vector<std::string> operands = door::plugin_operands(options);
  for (const std::string &operand : operands) arguments.push_back(operand.c_str());
  arguments.push_back(nullptr);
  int result = plugin.enter(static_cast<int16_t>(arguments.size() - 1), arguments.data());
  door::explain_after_run(host, options);
  plugin.unload();
  screen.finish();
  // An exit status holds 0 to 255; anything else would wrap, perhaps to 0.
  if (result < 0 || result > 255)
    return fail("the module's entry returned " + std::to_string(result) + ", not 0 to 255", 1);
  return result;
}
