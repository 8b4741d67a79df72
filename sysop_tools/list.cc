// SPDX-License-Identifier: MIT
// The host behind --list: it serves the module one quote at a time as a file
// of its own, records what the module shows, and drops the prompt.
#include "sysop_tools/list.h"

#include <algorithm>
#include <cstring>

#include "caller_line/screen.h"
#include "common/ansi.h"
#include "common/file_access.h"
#include "host/service_types.h"
#include "runtime/runtime.h"
#include "sysop_tools/quote_reading.h"

namespace door {

namespace {

// The path the module is given for the one-quote file.
constexpr char OneQuotePath[] = "QUOTE";

// The one-quote file: the quote's kept lines, one a line, read as the module
// reads any file. The module sees only a handle.
struct MemoryFile {
  std::string bytes;
  size_t at = 0;
};

struct ListHost : runtime::Runtime {
  ListLook look;
  MemoryFile file;
  std::string shown;    // what the module has shown of this quote
  bool waited = false;  // past the key wait, the rest is the prompt's
  host_service table[HOST_SERVICE_COUNT];
};

ListHost &self(void *host) { return runtime::host_of<ListHost>(host); }
MemoryFile &memory(host_file *file) { return *reinterpret_cast<MemoryFile *>(file); }

host_file *open_file(void *host, const char *path, const char *) {
  if (std::strcmp(path, OneQuotePath) != 0) return nullptr;
  self(host).file.at = 0;
  return reinterpret_cast<host_file *>(&self(host).file);
}

// fgets's rule, as the runtime's read_line keeps it.
char *read_line(void *, char *buffer, int size, host_file *handle) {
  MemoryFile &file = memory(handle);
  if (size < 2 || file.at >= file.bytes.size()) return nullptr;
  size_t room = static_cast<size_t>(size) - 1;
  size_t feed = file.bytes.find('\n', file.at);
  size_t end = std::min({feed == std::string::npos ? file.bytes.size() : feed + 1, file.at + room,
                         file.bytes.size()});
  std::memcpy(buffer, file.bytes.data() + file.at, end - file.at);
  buffer[end - file.at] = '\0';
  file.at = end;
  return buffer;
}

void rewind_file(void *, host_file *handle) { memory(handle).at = 0; }
void close_file(void *, host_file *) {}

void put(ListHost &host, unsigned char c) {
  if (host.waited) return;
  if (host.look.utf8 && c >= 128)
    host.shown += (*host.look.utf8)[c - 128];
  else
    host.shown += static_cast<char>(c);
}

void put_char(void *host, uint16_t c) { put(self(host), static_cast<unsigned char>(c)); }

void put_string(void *host, const char *text) {
  while (*text) put(self(host), static_cast<unsigned char>(*text++));
}

void set_color(void *host, uint8_t color) {
  if (self(host).look.color && !self(host).waited) self(host).shown += ansi_color(color);
}

// The prompt is the line on which the key is waited for: it is taken back,
// and nothing after the wait is kept.
int wait_key(void *host) {
  std::string &shown = self(host).shown;
  size_t line_end = shown.rfind('\n');
  shown.erase(line_end == std::string::npos ? 0 : line_end + 1);
  self(host).waited = true;
  return 0;
}

int report_label(void *, int, const char *) { return 0; }

// One quote, one draw: any value picks it.
int32_t next_random(void *) { return 0; }

// The kept lines of a quote, one a line: the module joins them again into the
// same text, since none of them is a separator or empty.
std::string one_quote_file(const quote_reading::Quote &quote) {
  std::string file;
  size_t at = 0;
  for (const quote_reading::QuoteLine &line : quote.lines) {
    if (!line.kept) continue;
    file.append(quote.text, at, line.length).append("\n");
    at += line.length + 1;
  }
  return file;
}

}  // namespace

bool list_quotes(int fd, runtime::Plugin &plugin, const ListLook &look, std::FILE *out,
                 size_t &listed, std::string &error) {
  ListHost host;
  host.look = look;
  runtime::install_runtime_services(host.table);
  install<HOST_OPEN_FILE>(host.table, open_file);
  install<HOST_READ_LINE>(host.table, read_line);
  install<HOST_REWIND_FILE>(host.table, rewind_file);
  install<HOST_CLOSE_FILE>(host.table, close_file);
  install<HOST_PUT_CHAR>(host.table, put_char);
  install<HOST_PUT_STRING>(host.table, put_string);
  install<HOST_SET_COLOR>(host.table, set_color);
  install<HOST_WAIT_KEY>(host.table, wait_key);
  install<HOST_REPORT_LABEL>(host.table, report_label);
  install<HOST_NEXT_RANDOM>(host.table, next_random);
  plugin.bind(host.table, static_cast<runtime::Runtime *>(&host), "");

  const char *const arguments[] = {"quote-door", "ORVA", OneQuotePath, nullptr};
  const std::string reset = look.color ? AnsiReset : "";
  quote_reading::PieceReader reader(fd);
  quote_reading::QuoteAssembler quotes;
  auto show = [&](const quote_reading::Quote &quote) {
    host.file = {one_quote_file(quote), 0};
    host.shown.clear();
    host.waited = false;
    plugin.enter(3, arguments);
    std::fprintf(out, "--- quote %zu (line %zu) ---\n", quote.number, quote.first_line);
    host.shown += reset;
    std::fwrite(host.shown.data(), 1, host.shown.size(), out);
  };
  quote_reading::Piece piece;
  while (reader.next(piece))
    if (quotes.take(piece)) show(quotes.quote());
  if (reader.error() != 0) {
    error = reason_of(reader.error());
    return false;
  }
  if (quotes.finish()) show(quotes.quote());
  listed = quotes.count();
  plugin.unload();  // its terminate hook still finds this host
  return true;
}

}  // namespace door
