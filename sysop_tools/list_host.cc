// SPDX-License-Identifier: MIT
// The services of the --list host, and its one table.
#include "sysop_tools/list_host.h"

#include <algorithm>
#include <cstring>

#include "host/contract_values.h"
#include "host/service_types.h"

namespace door {

namespace {

// The path the module is given for the one-quote file.
constexpr char OneQuotePath[] = "QUOTE";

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

void close_file(void *, host_file *) {}

void put_char(void *host, uint16_t c) {
  if (!self(host).waited) self(host).screen.put(static_cast<unsigned char>(c));
}

void put_string(void *host, const char *text) {
  if (!self(host).waited) self(host).screen.put(text);
}

void rewind_file(void *, host_file *handle) { memory(handle).at = 0; }

// One quote, one draw: any value picks it.
int32_t next_random(void *) { return 0; }

int report_label(void *, int, const char *) { return 0; }

// The prompt is the line on which the key is waited for: it is taken back,
// and nothing after the wait is shown.
int wait_key(void *host) {
  self(host).screen.take_back_line();
  self(host).waited = true;
  return 0;
}

void set_color(void *host, uint8_t color) {
  if (!self(host).waited) self(host).screen.set_color(color);
}

}  // namespace

ListHost::ListHost(std::FILE *out, bool color, const std::array<std::string, 128> *high_bytes)
    : output(out), screen(output, color, high_bytes) {
  runtime::install_runtime_services(table);
  install<HOST_OPEN_FILE>(table, open_file);
  install<HOST_READ_LINE>(table, read_line);
  install<HOST_CLOSE_FILE>(table, close_file);
  install<HOST_PUT_CHAR>(table, put_char);
  install<HOST_PUT_STRING>(table, put_string);
  install<HOST_REWIND_FILE>(table, rewind_file);
  install<HOST_NEXT_RANDOM>(table, next_random);
  install<HOST_REPORT_LABEL>(table, report_label);
  install<HOST_WAIT_KEY>(table, wait_key);
  install<HOST_SET_COLOR>(table, set_color);
}

void ListHost::show(runtime::Plugin &plugin, std::string one_quote_file) {
  static const char *const Arguments[] = {"quote-door", DefaultLabel, OneQuotePath, nullptr};
  file = {std::move(one_quote_file), 0};
  waited = false;
  plugin.enter(3, Arguments);
  screen.finish();
}

}  // namespace door
