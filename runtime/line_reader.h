// SPDX-License-Identifier: MIT
// The file services of the hosts: open, read a line, rewind, close. The
// plug-in reads its whole quote file twice, line by line, through read_line,
// so this is the hot path of every run.
#ifndef RUNTIME_LINE_READER_H
#define RUNTIME_LINE_READER_H

#include <span>

#include "host/host_services.h"
#include "runtime/file_charset.h"
#include "runtime/host_side.h"

namespace runtime {

// Opens a regular file for reading; a folder, a device, a FIFO or a socket
// gives null, since the plug-in reads its file twice. The path is a DOS path
// resolved through Runtime::drives (see resolve_dos_path). A mode that asks
// to write gives null, and so does a lack of memory. The file is read as code
// page 437: converted from UTF-8 when charset_of_file finds it so.
host_file *open_file(void *host, const char *path, const char *mode);
// Serves the regular file that the host opened on fd itself, from its first
// byte, as code page 437 from the character set the host found it in. The
// descriptor stays the host's: close_file leaves it open, so that the
// plug-in's next open of the file reads the same file again. Null for a lack
// of memory.
host_file *open_held_file(int fd, FileCharset charset);
// fgets's rule: at most size - 1 characters, up to and including a line feed,
// then a NUL; null at the end of the file or on a read error. Unlike fgets it
// may write over the bytes after the NUL, up to the first 129 of the buffer
// (never past size). This one calls the widest of the LineVectors below that
// this processor runs; a host's table holds that one itself.
char *read_line(void *host, char *buffer, int size, host_file *file);
void close_file(void *host, host_file *file);
// When the file cannot be read again from its start, the next read_line
// gives null, as at the end of the file.
void rewind_file(void *host, host_file *file);

// A way of reading lines: the vectors its read_line finds line feeds and
// copies lines with. Each gives the same lines; the wider ones take fewer
// instructions.
struct LineVectors {
  const char *name;  // "plain", "SSE2", "AVX2", "AVX-512", "NEON"
  // Whether this processor, and the system, run its read_line.
  bool (*runs_here)();
  // Call it only when runs_here says so.
  host_read_line_fn read_line;
};
// Those built for this kind of processor, whether this one runs them or not,
// narrowest first: the plain one, which every processor runs, then the wider.
std::span<const LineVectors> all_line_vectors();
// The widest that runs here.
const LineVectors &widest_line_vectors();

}  // namespace runtime

#endif
