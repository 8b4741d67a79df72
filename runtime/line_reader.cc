// read_line, tuned: the plug-in reads every line of its file twice, so the
// cost of a run on a large file is the cost per line here.
//
// Two measured tricks, against a plain read_line that memchr's each line out
// of a 64 KiB read-ahead (figures from bench/run.sh, last quote of a 1 GiB
// file of 47-character lines, against wc -l on the same file):
// - the line feeds of each read are listed in one SSE2 pass: 7.65x -> 3.86x
//   wc -l. A search per line costs a call, and cannot start before the line
//   before it was found;
// - a line of up to 128 bytes that lies whole in the buffer is copied by one
//   fixed-size move: memcpy would branch on a length that varies from line to
//   line beyond what the processor can guess.
#include "runtime/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "runtime/runtime.h"

namespace {

constexpr size_t ReadAhead = 64 * 1024;
// Line feeds are looked for a block at a time; the positions of the first few
// in a block are listed without a branch on how many there are, for a block of
// ordinary lines holds no more.
constexpr size_t Block = 64;
constexpr size_t FeedsListedFreely = 4;
// A line this short is copied in moves of this fixed size, whatever its length.
constexpr size_t ShortLine = 128;

}  // namespace

// A file of the host's: a descriptor, a read-ahead buffer and a list of the
// line feeds in it, made in one pass after each read.
struct host_file {
  int fd = -1;
  bool unreadable = false;  // a rewind failed: nothing more is read
  size_t begin = 0;         // the unread bytes are buffer[begin, end)
  size_t end = 0;
  size_t next = 0;  // feeds[next, count) are the line feeds from begin on
  size_t count = 0;
  uint16_t feeds[ReadAhead + FeedsListedFreely];
  // A short line's copy takes the bytes after it too, up to ShortLine.
  alignas(Block) char buffer[ReadAhead + ShortLine];
};
static_assert(ReadAhead <= 65536, "a position in the buffer fits a feeds entry");

namespace runtime {

namespace {

// Bit i is set when byte i of the block at from is a line feed.
uint64_t line_feeds(const char *from) {
  uint64_t feeds = 0;
#ifdef __SSE2__
  const __m128i feed = _mm_set1_epi8('\n');
  // Unrolled, the shifts are constants and the loop has no branch left.
#pragma GCC unroll 4
  for (size_t i = 0; i < Block; i += 16) {
    __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i *>(from + i));
    feeds |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)))} << i;
  }
#else
  for (size_t i = 0; i < Block; ++i) feeds |= uint64_t{from[i] == '\n'} << i;
#endif
  return feeds;
}

// Appends to list the positions of the set bits of feeds, the line feeds of the
// block at position at, and returns the new count. The first FeedsListedFreely
// are listed with no branch on how many there are; only a block with more
// takes the loop after them.
size_t list_feeds(uint16_t *list, size_t count, size_t at, uint64_t feeds) {
  constexpr uint64_t Top = uint64_t{1} << 63;
#pragma GCC unroll 4
  for (size_t i = 0; i < FeedsListedFreely; ++i) {
    // With no bit left, Top keeps the count of zeros defined, and the position
    // goes past the count, where the next one will be written over it.
    list[count] = static_cast<uint16_t>(at + static_cast<size_t>(__builtin_ctzll(feeds | Top)));
    count += feeds != 0;
    feeds &= feeds - 1;
  }
  for (; feeds != 0; feeds &= feeds - 1)
    list[count++] = static_cast<uint16_t>(at + static_cast<size_t>(__builtin_ctzll(feeds)));
  return count;
}

// Refills the buffer and lists its line feeds; false at the end of the file or
// on a read error.
bool refill(host_file &file) {
  ssize_t got = 0;
  if (!file.unreadable) {
    do {
      got = read(file.fd, file.buffer, ReadAhead);
    } while (got < 0 && errno == EINTR);
  }
  file.begin = 0;
  file.end = got > 0 ? static_cast<size_t>(got) : 0;
  size_t count = 0;
  for (size_t at = 0; at < file.end; at += Block) {
    uint64_t feeds = line_feeds(file.buffer + at);
    // The last block's bytes past the end are not the file's.
    if (file.end - at < Block) feeds &= (uint64_t{1} << (file.end - at)) - 1;
    count = list_feeds(file.feeds, count, at, feeds);
  }
  file.next = 0;
  file.count = count;
  return got > 0;
}

// read_line for any line: one that the buffer holds only in part, or one that
// is long. Kept out of read_line, whose quick way then needs no registers saved.
[[gnu::noinline]] char *read_any_line(char *buffer, size_t room, host_file &file) {
  size_t taken = 0;
  while (taken < room) {
    if (file.begin == file.end && !refill(file)) break;
    size_t to = std::min(file.end, file.begin + (room - taken));
    bool ends = file.next < file.count && file.feeds[file.next] < to;
    size_t line_end = ends ? file.feeds[file.next++] + size_t{1} : to;
    std::memcpy(buffer + taken, file.buffer + file.begin, line_end - file.begin);
    taken += line_end - file.begin;
    file.begin = line_end;
    if (ends) break;
  }
  if (taken == 0) return nullptr;
  buffer[taken] = '\0';
  return buffer;
}

}  // namespace

host_file *open_file(void *host, const char *path, const char *mode) {
  if (std::strpbrk(mode, "wa+")) return nullptr;
  std::string resolved = resolve_dos_path(path, static_cast<Runtime *>(host)->drives);
  // Non-blocking, so that opening a FIFO with no writer does not wait for one;
  // no controlling terminal, should the path name one.
  int fd = open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  auto *file =
      fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? new (std::nothrow) host_file : nullptr;
  if (!file) {
    close(fd);
    return nullptr;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  file->fd = fd;
  return file;
}

// Most lines are short and lie whole in the buffer, and take the quick way,
// which leaves the bytes after the NUL, up to ShortLine, as the copy wrote them.
char *read_line(void *, char *buffer, int size, host_file *file) {
  if (size < 2) return nullptr;
  size_t room = static_cast<size_t>(size) - 1;
  if (file->next < file->count && room >= ShortLine) {
    size_t length = file->feeds[file->next] + size_t{1} - file->begin;
    if (length <= ShortLine) {
      std::memcpy(buffer, file->buffer + file->begin, ShortLine);
      buffer[length] = '\0';
      file->begin += length;
      ++file->next;
      return buffer;
    }
  }
  return read_any_line(buffer, room, *file);
}

void close_file(void *, host_file *file) {
  close(file->fd);
  delete file;
}

void rewind_file(void *, host_file *file) {
  file->unreadable = lseek(file->fd, 0, SEEK_SET) != 0;
  file->begin = file->end = 0;
  file->next = file->count = 0;
}

}  // namespace runtime
