// SPDX-License-Identifier: MIT
// The plug-in's side of the host contract: one typed wrapper per service.
// Each call selects the host's entry by number from the table that the host
// stored in the plug-in's exported header, and hands the host's data pointer
// back with it. Plug-in code calls these and never touches a slot itself.
#ifndef HOST_HOST_CALLS_H
#define HOST_HOST_CALLS_H

#include "host/service_types.h"

// The module's exported header; the host fills its services and data.
extern "C" struct plugin_header bbs_plugin_header;

template <int Number, typename... Args>
inline auto call_host(Args... args) {
  return service<Number>(bbs_plugin_header.services)(bbs_plugin_header.host_data, args...);
}

inline host_file *open_file(const char *path, const char *mode) {
  return call_host<HOST_OPEN_FILE>(path, mode);
}
inline char *read_line(char *buffer, int size, host_file *file) {
  return call_host<HOST_READ_LINE>(buffer, size, file);
}
// read_line taken out of the table once, for a loop over a file's lines: the
// host fills its table before it calls the module, so a slot does not change
// while a loop runs.
class LineSource {
 public:
  explicit LineSource(host_file *file)
      : read_(service<HOST_READ_LINE>(bbs_plugin_header.services)),
        host_(bbs_plugin_header.host_data),
        file_(file) {}
  char *read_line(char *buffer, int size) const { return read_(host_, buffer, size, file_); }

 private:
  host_read_line_fn read_;
  void *host_;
  host_file *file_;
};

inline void close_file(host_file *file) { call_host<HOST_CLOSE_FILE>(file); }
inline void rewind_file(host_file *file) { call_host<HOST_REWIND_FILE>(file); }

inline void put_char(uint16_t c) { call_host<HOST_PUT_CHAR>(c); }
inline void put_string(const char *text) { call_host<HOST_PUT_STRING>(text); }
inline void set_color(uint8_t color) { call_host<HOST_SET_COLOR>(color); }
inline int wait_key() { return call_host<HOST_WAIT_KEY>(); }
inline int report_label(int number, const char *label) {
  return call_host<HOST_REPORT_LABEL>(number, label);
}

inline int64_t current_time(int64_t *when) { return call_host<HOST_CURRENT_TIME>(when); }
inline void seed_random(uint16_t seed) { call_host<HOST_SEED_RANDOM>(seed); }
inline int32_t next_random() { return call_host<HOST_NEXT_RANDOM>(); }

inline char *copy_string(char *destination, const char *source) {
  return call_host<HOST_COPY_STRING>(destination, source);
}
inline char *append_string(char *destination, const char *source) {
  return call_host<HOST_APPEND_STRING>(destination, source);
}
inline const char *find_char(const char *text, int c) { return call_host<HOST_FIND_CHAR>(text, c); }
inline const char *find_substring(const char *text, const char *pattern) {
  return call_host<HOST_FIND_SUBSTRING>(text, pattern);
}
inline size_t string_length(const char *text) { return call_host<HOST_STRING_LENGTH>(text); }

#endif
