/* SPDX-License-Identifier: MIT */
/* The contract between a bulletin-board host and a plug-in module.
 *
 * A plug-in has no I/O of its own. Everything that touches the caller, a
 * file, the clock or random numbers, and the string routines, is a numbered
 * service of the host. Before calling the plug-in the host fills a table of
 * HOST_SERVICE_COUNT entries, stores it and its own data pointer in the
 * plug-in's exported header, and publishes its directory in the header's
 * host-variable block. Every service receives the host's data pointer back as
 * its first argument.
 *
 * This header is plain C so that hosts and plug-ins in either language share
 * one layout. Service numbers never change: a new service takes a free
 * number and raises the minor version; a retired one keeps its number,
 * unused.
 */
#ifndef HOST_HOST_SERVICES_H
#define HOST_HOST_SERVICES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A host loads a module whose major version equals its own and whose minor
 * version is at most its own: a newer minor may call services the host lacks. */
#define HOST_CONTRACT_MAJOR 1
#define HOST_CONTRACT_MINOR 0

/* The name under which a module exports its struct plugin_header. */
#define PLUGIN_HEADER_SYMBOL "bbs_plugin_header"

#define HOST_SERVICE_COUNT 256
#define HOST_VARIABLES_SIZE 144
#define HOST_DIRECTORY_OFFSET 56

/* Marks the one symbol a module exports. */
#define PLUGIN_EXPORT __attribute__((visibility("default")))

enum host_service_number {
  HOST_OPEN_FILE = 9,
  HOST_READ_LINE = 13,
  HOST_CLOSE_FILE = 16,
  HOST_PUT_CHAR = 23,
  HOST_PUT_STRING = 27,
  HOST_REWIND_FILE = 36,
  HOST_NEXT_RANDOM = 76,
  HOST_SEED_RANDOM = 77,
  HOST_COPY_STRING = 89,
  HOST_APPEND_STRING = 91,
  HOST_FIND_CHAR = 97,
  HOST_FIND_SUBSTRING = 102,
  HOST_STRING_LENGTH = 105,
  HOST_CURRENT_TIME = 118,
  HOST_REPORT_LABEL = 131,
  HOST_WAIT_KEY = 132,
  HOST_SET_COLOR = 189
};

/* An open file of the host's; the plug-in only passes it back. */
typedef struct host_file host_file;

/* Opens a file for reading ("rt": read, text). Null when it cannot be read. */
typedef host_file *(*host_open_file_fn)(void *host, const char *path, const char *mode);
/* Reads the next line into buffer as a NUL-terminated string of at most
 * size - 1 characters, keeping its line end when it fits; a longer line
 * arrives in pieces. Null at the end of the file or on a read error. */
typedef char *(*host_read_line_fn)(void *host, char *buffer, int size, host_file *file);
/* Closes a file that open_file returned. */
typedef void (*host_close_file_fn)(void *host, host_file *file);
/* The next read_line starts again at the first line. */
typedef void (*host_rewind_file_fn)(void *host, host_file *file);

/* Shows one character to the caller; 10 starts a new line. */
typedef void (*host_put_char_fn)(void *host, uint16_t c);
/* Shows a string to the caller; "\n" starts a new line. */
typedef void (*host_put_string_fn)(void *host, const char *text);
/* Later output is shown in this colour of the PC text palette (0 to 15). */
typedef void (*host_set_color_fn)(void *host, uint8_t color);
/* Returns once the caller has pressed a key, with the key's byte (0 to 255);
 * or HOST_KEY_GONE when the caller has gone (hung up, or the input ended), or
 * HOST_KEY_TIME_UP when the host's time limit for the caller ran out first. */
typedef int (*host_wait_key_fn)(void *host);
#define HOST_KEY_GONE (-1)
#define HOST_KEY_TIME_UP (-2)
/* Tells the host the plug-in's label; what the host does with it is its own. */
typedef int (*host_report_label_fn)(void *host, int number, const char *label);

/* The time in seconds; stored through when not null. */
typedef int64_t (*host_current_time_fn)(void *host, int64_t *when);
/* Seeds next_random. */
typedef void (*host_seed_random_fn)(void *host, uint16_t seed);
/* A pseudo-random integer from 0 to 2147483647. */
typedef int32_t (*host_next_random_fn)(void *host);

/* The C library's strcpy, strcat, strchr, strstr and strlen. */
typedef char *(*host_copy_string_fn)(void *host, char *destination, const char *source);
typedef char *(*host_append_string_fn)(void *host, char *destination, const char *source);
typedef const char *(*host_find_char_fn)(void *host, const char *text, int c);
typedef const char *(*host_find_substring_fn)(void *host, const char *text, const char *pattern);
typedef size_t (*host_string_length_fn)(void *host, const char *text);

/* One slot of the table; cast to the service's own type before a call. */
typedef void (*host_service)(void);

/* The host-variable block. The original 16-bit hosts keep a 4-byte far
 * pointer to the host directory at bytes 56 to 59; a build with wider
 * pointers widens that slot to the native pointer size (bytes 56 to 63 on a
 * 64-bit build), and the block keeps its 144 bytes. The directory is
 * NUL-terminated, may be empty, and may or may not end in "\". */
struct host_variables {
  unsigned char reserved_low[HOST_DIRECTORY_OFFSET];
  const char *host_directory;
  unsigned char reserved_high[HOST_VARIABLES_SIZE - HOST_DIRECTORY_OFFSET - sizeof(const char *)];
};

/* What a module exports under PLUGIN_HEADER_SYMBOL. The version comes first
 * so that a host can refuse a module of another contract before reading on. */
struct plugin_header {
  uint16_t contract_major;
  uint16_t contract_minor;
  /* Written by the host before initialise runs. */
  const host_service *services;
  void *host_data;
  struct host_variables variables;
  /* Called by the host once after loading and once before unloading. */
  void (*initialise)(void);
  void (*terminate)(void);
  /* The plug-in's main routine, called like a program's main; returns 0. */
  int16_t (*entry)(int16_t argc, const char *const *argv);
};

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus)
static_assert(sizeof(struct host_variables) == HOST_VARIABLES_SIZE,
              "host variables keep 144 bytes");
static_assert(offsetof(struct host_variables, host_directory) == HOST_DIRECTORY_OFFSET,
              "the host directory stands at byte 56");
#else
_Static_assert(sizeof(struct host_variables) == HOST_VARIABLES_SIZE,
               "host variables keep 144 bytes");
_Static_assert(offsetof(struct host_variables, host_directory) == HOST_DIRECTORY_OFFSET,
               "the host directory stands at byte 56");
#endif

#endif
