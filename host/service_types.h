// SPDX-License-Identifier: MIT
// Ties each service number to its function type, so that a host installing a
// service and a plug-in calling one are both checked by the compiler.
#ifndef HOST_SERVICE_TYPES_H
#define HOST_SERVICE_TYPES_H

#include "host/host_services.h"

// Every service of the contract, by number and type, in number order.
#define HOST_SERVICES(X)                         \
  X(HOST_OPEN_FILE, host_open_file_fn)           \
  X(HOST_READ_LINE, host_read_line_fn)           \
  X(HOST_CLOSE_FILE, host_close_file_fn)         \
  X(HOST_PUT_CHAR, host_put_char_fn)             \
  X(HOST_PUT_STRING, host_put_string_fn)         \
  X(HOST_REWIND_FILE, host_rewind_file_fn)       \
  X(HOST_NEXT_RANDOM, host_next_random_fn)       \
  X(HOST_SEED_RANDOM, host_seed_random_fn)       \
  X(HOST_COPY_STRING, host_copy_string_fn)       \
  X(HOST_APPEND_STRING, host_append_string_fn)   \
  X(HOST_FIND_CHAR, host_find_char_fn)           \
  X(HOST_FIND_SUBSTRING, host_find_substring_fn) \
  X(HOST_STRING_LENGTH, host_string_length_fn)   \
  X(HOST_CURRENT_TIME, host_current_time_fn)     \
  X(HOST_REPORT_LABEL, host_report_label_fn)     \
  X(HOST_WAIT_KEY, host_wait_key_fn)             \
  X(HOST_SET_COLOR, host_set_color_fn)

template <int Number>
struct service_type;

#define SERVICE_TYPE(number, fn) \
  template <>                    \
  struct service_type<number> {  \
    using type = fn;             \
  };
HOST_SERVICES(SERVICE_TYPE)
#undef SERVICE_TYPE

// The numbers of the services the contract lists; every host fills them all.
#define SERVICE_NUMBER(number, fn) number,
inline constexpr int ContractServices[] = {HOST_SERVICES(SERVICE_NUMBER)};
#undef SERVICE_NUMBER

// Puts a service into a host's table under its number.
template <int Number>
void install(host_service *table, typename service_type<Number>::type fn) {
  table[Number] = reinterpret_cast<host_service>(fn);
}

// Reads a service back out of a table as its own type.
template <int Number>
typename service_type<Number>::type service(const host_service *table) {
  return reinterpret_cast<typename service_type<Number>::type>(table[Number]);
}

#endif
