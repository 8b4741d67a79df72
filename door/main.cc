// quote-door: runs the quote plug-in for a person at a terminal, or for a
// caller on a BBS door's standard input and output.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/door_host.h"
#include "door/locate.h"
#include "door/options.h"
#include "runtime/plugin_loader.h"

namespace {

// The folder the plug-in sees as drive C:, so that its 79-character paths
// reach the quotes from a folder of any depth.
constexpr char HomeDrive[] = "C:\\";

int fail(const std::string &program, const std::string &message, int status) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), message.c_str());
  return status;
}

bool wants_color(door::ColorMode mode) {
  if (mode != door::ColorMode::Auto) return mode == door::ColorMode::Always;
  const char *no_color = std::getenv("NO_COLOR");
  return isatty(STDOUT_FILENO) && !(no_color && *no_color);
}

}  // namespace

int main(int argc, char **argv) {
  std::string program = door::program_name(argc > 0 ? argv[0] : "quote-door");
  door::Options options;
  std::string error;
  if (!door::parse_options(std::vector<std::string>(argv + (argc > 0), argv + argc), options,
                           error))
    return fail(program, error + " (see --help)", 2);
  if (options.action == door::Action::Help) {
    std::fputs(door::usage(program).c_str(), stdout);
    return 0;
  }
  if (options.action == door::Action::Version) {
    std::puts("quote-door " QUOTE_DOOR_VERSION);
    return 0;
  }

  std::string folder = door::program_folder();
  std::string home = options.home.empty() ? door::bundled_home(folder) : options.home;
  std::string home_folder = door::open_folder(home, error);
  if (home_folder.empty() && !options.home.empty())
    return fail(program, "--home " + home + ": " + error + " (see --help)", 2);
  if (home_folder.empty()) return fail(program, "cannot open the quotes' folder " + home, 1);

  std::array<std::string, 128> utf8;
  if (options.utf8 && !door::cp437_to_utf8(utf8))
    return fail(program, "--utf8: this system's iconv cannot convert code page 437", 1);

  // The host outlives the module, whose terminate hook may still call it.
  door::Screen screen(STDOUT_FILENO, wants_color(options.color), options.utf8 ? &utf8 : nullptr);
  door::DoorHost host(screen, STDIN_FILENO, options.pick);
  host.drives['C' - 'A'] = home_folder;
  runtime::Plugin plugin;
  if (!plugin.load(options.plugin.empty() ? door::bundled_plugin(folder) : options.plugin, error))
    return fail(program, error, 1);

  // A caller who hangs up ends the output, not the program.
  signal(SIGPIPE, SIG_IGN);
  plugin.bind(host.table, static_cast<runtime::Runtime *>(&host), HomeDrive);

  std::vector<const char *> arguments = {argc > 0 ? argv[0] : "quote-door"};
  for (const std::string &operand : options.operands) arguments.push_back(operand.c_str());
  arguments.push_back(nullptr);
  int result = plugin.enter(static_cast<int16_t>(arguments.size() - 1), arguments.data());
  screen.finish();
  return result;
}
