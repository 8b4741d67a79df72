// SPDX-License-Identifier: MIT
// read_line, tuned: the plug-in reads every line of its file twice, so the
// cost of a run on a large file is the cost per line here. What each trick
// gains is in bench/README.md.
#include "runtime/line_reader.h"

#ifdef __x86_64__
#include <immintrin.h>
#endif
// NEON on little-endian ARM: AArch64, and 32-bit ARM with hardware floating point.
#if defined(__aarch64__) || (defined(__arm__) && defined(__ARM_PCS_VFP))
#define LINE_READER_NEON (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
#else
#define LINE_READER_NEON 0
#endif
#if LINE_READER_NEON
#include <arm_neon.h>
#endif
#if LINE_READER_NEON && defined(__arm__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "runtime/file_charset.h"
#include "runtime/runtime.h"
#include "runtime/system.h"

namespace {

constexpr size_t ReadAhead = 64 * 1024;
// The line feeds of the read-ahead are listed this many bytes at a time, so
// that the list is short and stays in the first-level cache; they are looked
// for a block at a time, and the positions of the first few in a block are
// listed without a branch on how many there are, for a block of ordinary
// lines holds no more.
constexpr size_t ListedAtOnce = 4096;
constexpr size_t Block = 64;
constexpr size_t FeedsListedFreely = 4;
// A line this short is copied in moves of this fixed size, whatever its length.
constexpr size_t ShortLine = 128;

}  // namespace

// A file of the host's: a descriptor, a read-ahead buffer and a list of the
// line feeds in part of it, in one allocation sized to the file, so that a
// small file's run touches few pages.
struct host_file {
  int fd = -1;
  runtime::Cp437Reader source;  // the file's bytes, as code page 437
  bool held = false;            // the host's descriptor, which close_file leaves open
  bool unreadable = false;      // a rewind failed: nothing more is read
  size_t capacity = 0;          // what one read asks for: ReadAhead, or less for a smaller file
  size_t begin = 0;             // the unread bytes are buffer[begin, end)
  size_t end = 0;
  size_t listed = 0;  // the line feeds of buffer[0, listed) have been listed
  size_t next = 0;    // feeds[next, count) are the listed line feeds from begin on
  size_t count = 0;
  // capacity bytes, and past them ShortLine more, which a short line's copy
  // takes too; aligned to a Block.
  char *buffer = nullptr;
  // A block's listing may write positions past the count: up to
  // FeedsListedFreely of them, or 32 in a compression.
  uint16_t *feeds = nullptr;
};
static_assert(ReadAhead <= 65536, "a position in the buffer fits a feeds entry");
static_assert(ReadAhead % ListedAtOnce == 0 && ListedAtOnce % Block == 0,
              "listing stops only at the end of a block or of the data");

namespace runtime {

namespace {

// Appends to list the positions of the set bits of feeds, the line feeds of the
// block at position at, and returns the new count. The first FeedsListedFreely
// are listed with no branch on how many there are; only a block with more
// takes the loop after them.
[[gnu::always_inline]] inline size_t list_positions(uint16_t *list, size_t count, size_t at,
                                                    uint64_t feeds) {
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

// Lists the line feeds of the next ListedAtOnce bytes of the buffer, or of
// what is left of it, in place of those listed before, which are all behind.
template <typename Vectors>
[[gnu::always_inline]] inline void list_feeds_with(host_file &file) {
  size_t to = file.listed + ListedAtOnce < file.end ? file.listed + ListedAtOnce : file.end;
  // Held here: the list's stores could otherwise be taken to change them.
  uint16_t *feeds = file.feeds;
  const char *buffer = file.buffer;
  size_t count = 0;
  size_t at = file.listed;
  for (; at + Block <= to; at += Block)
    count = Vectors::list_block(feeds, count, at, buffer + at, ~uint64_t{0});
  // The last block's bytes past the end are not the file's.
  if (at < to)
    count = Vectors::list_block(feeds, count, at, buffer + at, (uint64_t{1} << (to - at)) - 1);
  file.listed = to;
  file.next = 0;
  file.count = count;
}

using ListFeeds = void (*)(host_file &file);

// Refills the buffer; false at the end of the file or on a read error.
bool refill(host_file &file) {
  ptrdiff_t got = 0;
  if (!file.unreadable) got = file.source.read(file.buffer, file.capacity);
  file.begin = 0;
  file.end = got > 0 ? static_cast<size_t>(got) : 0;
  file.listed = 0;
  file.next = file.count = 0;
  return got > 0;
}

// The compilers would otherwise drop read_any_line's unused first parameter,
// or make a copy of it without, and read_line would have to move its
// arguments before the jump. GCC is told not to copy it; clang keeps the
// parameters of a function that is marked as used from elsewhere.
#if __has_cpp_attribute(gnu::noclone)
#define KEEP_PARAMETERS gnu::noclone
#else
#define KEEP_PARAMETERS gnu::used
#endif

// read_line for any line: one whose line feed is not listed yet, one that the
// buffer holds only in part, or one that is long. Kept out of read_line, whose
// quick way then needs no registers saved.
// Its first four parameters are read_line's, so that read_line's quick way
// hands over to it with a jump and no moves.
[[gnu::noinline, KEEP_PARAMETERS]] char *read_any_line(void *, char *buffer, int size,
                                                       host_file *handle, ListFeeds list_feeds) {
  host_file &file = *handle;
  if (size < 2) return nullptr;
  size_t room = static_cast<size_t>(size) - 1;
  size_t taken = 0;
  while (taken < room) {
    if (file.begin == file.end && !refill(file)) break;
    while (file.next == file.count && file.listed < file.end) list_feeds(file);
    size_t to = file.end < file.begin + (room - taken) ? file.end : file.begin + (room - taken);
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

// Most lines are short and their line feed is listed, and take the quick way,
// which leaves the bytes after the NUL, up to ShortLine, as the copy wrote them.
template <typename Vectors>
[[gnu::always_inline]] inline char *read_line_with(void *host, char *buffer, int size,
                                                   host_file *file, ListFeeds list_feeds) {
  size_t next = file->next;
  if (next < file->count && size > static_cast<int>(ShortLine)) {
    // The line's end is found from next alone, not from where the line began,
    // so that one line's read does not wait for the last one's to be stored.
    size_t line_end = file->feeds[next] + size_t{1};
    size_t length = line_end - file->begin;
    if (length <= ShortLine) {
      Vectors::copy_short(buffer, file->buffer + file->begin);
      buffer[length] = '\0';
      file->begin = line_end;
      file->next = next + 1;
      return buffer;
    }
  }
  return read_any_line(host, buffer, size, file, list_feeds);
}

// Each way of reading lines: how it lists the line feeds of a block of 64
// aligned bytes, of which the set bits of valid tell the file's, and copies
// ShortLine bytes; its read_line; and whether this processor runs it.

// Any processor: eight bytes at a time in a 64-bit word.
struct PlainVectors {
  static size_t list_block(uint16_t *list, size_t count, size_t at, const char *block,
                           uint64_t valid) {
    constexpr uint64_t Ones = 0x0101010101010101, Low7 = 0x7f7f7f7f7f7f7f7f;
    uint64_t feeds = 0;
    for (size_t i = 0; i < Block; i += 8) {
      uint64_t word;
      std::memcpy(&word, block + i, 8);
      if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
      word ^= Ones * '\n';
      // 0x80 in each byte that was a line feed, exactly: no carry crosses a byte.
      uint64_t found = ~(((word & Low7) + Low7) | word | Low7);
      // Gathers the eight top bits into the top byte, in byte order.
      feeds |= (found * 0x0002040810204081 >> 56) << i;
    }
    return list_positions(list, count, at, feeds & valid);
  }
  static void copy_short(char *to, const char *from) { std::memcpy(to, from, ShortLine); }
};

void list_feeds_plain(host_file &file) { list_feeds_with<PlainVectors>(file); }
char *read_line_plain(void *host, char *buffer, int size, host_file *file) {
  return read_line_with<PlainVectors>(host, buffer, size, file, list_feeds_plain);
}

#ifdef __x86_64__
struct Sse2Vectors {
  static size_t list_block(uint16_t *list, size_t count, size_t at, const char *block,
                           uint64_t valid) {
    const __m128i feed = _mm_set1_epi8('\n');
    uint64_t feeds = 0;
    // Unrolled, the shifts are constants and the loop has no branch left.
#pragma GCC unroll 4
    for (size_t i = 0; i < Block; i += 16) {
      __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i *>(block + i));
      feeds |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)))} << i;
    }
    return list_positions(list, count, at, feeds & valid);
  }
  static void copy_short(char *to, const char *from) {
#pragma GCC unroll 8
    for (size_t i = 0; i < ShortLine; i += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i)));
  }
};

#define AVX2_TARGET gnu::target("avx2,bmi,bmi2,popcnt")
struct Avx2Vectors {
  [[AVX2_TARGET]] static size_t list_block(uint16_t *list, size_t count, size_t at,
                                           const char *block, uint64_t valid) {
    const __m256i feed = _mm256_set1_epi8('\n');
    __m256i low = _mm256_load_si256(reinterpret_cast<const __m256i *>(block));
    __m256i high = _mm256_load_si256(reinterpret_cast<const __m256i *>(block + 32));
    uint64_t feeds =
        uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, feed)))} |
        uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, feed)))} << 32;
    return list_positions(list, count, at, feeds & valid);
  }
  [[AVX2_TARGET]] static void copy_short(char *to, const char *from) {
#pragma GCC unroll 4
    for (size_t i = 0; i < ShortLine; i += 32)
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + i),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + i)));
  }
};

#define AVX512_TARGET gnu::target("avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt")
struct Avx512Vectors {
  // The positions of a block's line feeds in two compressions, with no branch
  // and no loop over the feeds: each half of the block's positions, as 32
  // 16-bit numbers, is packed down to those of its line feeds and stored
  // whole, past the count; the next store begins where the feeds end.
  [[AVX512_TARGET]] static size_t list_block(uint16_t *list, size_t count, size_t at,
                                             const char *block, uint64_t valid) {
    const __m512i first_half =
        _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                         12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i base = _mm512_set1_epi16(static_cast<int16_t>(at));
    uint64_t feeds =
        _mm512_cmpeq_epi8_mask(_mm512_load_si512(block), _mm512_set1_epi8('\n')) & valid;
    auto low = static_cast<__mmask32>(feeds), high = static_cast<__mmask32>(feeds >> 32);
    __m512i positions = _mm512_add_epi16(first_half, base);
    _mm512_storeu_si512(list + count, _mm512_maskz_compress_epi16(low, positions));
    count += static_cast<size_t>(__builtin_popcount(low));
    positions = _mm512_add_epi16(positions, _mm512_set1_epi16(32));
    _mm512_storeu_si512(list + count, _mm512_maskz_compress_epi16(high, positions));
    return count + static_cast<size_t>(__builtin_popcount(high));
  }
  [[AVX512_TARGET]] static void copy_short(char *to, const char *from) {
    _mm512_storeu_si512(to, _mm512_loadu_si512(from));
    _mm512_storeu_si512(to + 64, _mm512_loadu_si512(from + 64));
  }
};

void list_feeds_sse2(host_file &file) { list_feeds_with<Sse2Vectors>(file); }
char *read_line_sse2(void *host, char *buffer, int size, host_file *file) {
  return read_line_with<Sse2Vectors>(host, buffer, size, file, list_feeds_sse2);
}
[[AVX2_TARGET]] void list_feeds_avx2(host_file &file) { list_feeds_with<Avx2Vectors>(file); }
[[AVX2_TARGET]] char *read_line_avx2(void *host, char *buffer, int size, host_file *file) {
  return read_line_with<Avx2Vectors>(host, buffer, size, file, list_feeds_avx2);
}
[[AVX512_TARGET]] void list_feeds_avx512(host_file &file) { list_feeds_with<Avx512Vectors>(file); }
[[AVX512_TARGET]] char *read_line_avx512(void *host, char *buffer, int size, host_file *file) {
  return read_line_with<Avx512Vectors>(host, buffer, size, file, list_feeds_avx512);
}

// The compiler's run-time library has asked the processor once, at start-up,
// what it has, and the system what it saves; these read its answers, where
// asking again costs microseconds under a hypervisor.
bool avx2_runs_here() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}
bool avx512_runs_here() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
}
#endif

#if LINE_READER_NEON
// On AArch64 NEON is part of the base architecture; 32-bit ARM processors may
// lack it, so there its functions alone are built for it.
#ifdef __aarch64__
#define NEON_TARGET
#else
#define NEON_TARGET gnu::target("fpu=neon")
#endif
struct NeonVectors {
  // NEON has no byte mask of a comparison: each line feed's byte keeps the
  // bit of its place among eight, and pairwise sums gather the bits of each
  // eight bytes into one byte, in order.
  [[NEON_TARGET]] static size_t list_block(uint16_t *list, size_t count, size_t at,
                                           const char *block, uint64_t valid) {
    const uint8x16_t feed = vdupq_n_u8('\n');
    const uint8x16_t place = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const auto *bytes = reinterpret_cast<const uint8_t *>(block);
    uint8x16_t bits[4];
#pragma GCC unroll 4
    for (size_t i = 0; i < 4; ++i)
      bits[i] = vandq_u8(vceqq_u8(vld1q_u8(bytes + 16 * i), feed), place);
#ifdef __aarch64__
    uint8x16_t sums = vpaddq_u8(vpaddq_u8(bits[0], bits[1]), vpaddq_u8(bits[2], bits[3]));
    uint8x8_t eights = vget_low_u8(vpaddq_u8(sums, sums));
#else
    uint8x8_t sums[4];
#pragma GCC unroll 4
    for (size_t i = 0; i < 4; ++i) sums[i] = vpadd_u8(vget_low_u8(bits[i]), vget_high_u8(bits[i]));
    uint8x8_t eights = vpadd_u8(vpadd_u8(sums[0], sums[1]), vpadd_u8(sums[2], sums[3]));
#endif
    uint64_t feeds = vget_lane_u64(vreinterpret_u64_u8(eights), 0);
    return list_positions(list, count, at, feeds & valid);
  }
  [[NEON_TARGET]] static void copy_short(char *to, const char *from) {
#pragma GCC unroll 8
    for (size_t i = 0; i < ShortLine; i += 16)
      vst1q_u8(reinterpret_cast<uint8_t *>(to + i),
               vld1q_u8(reinterpret_cast<const uint8_t *>(from + i)));
  }
};

[[NEON_TARGET]] void list_feeds_neon(host_file &file) { list_feeds_with<NeonVectors>(file); }
[[NEON_TARGET]] char *read_line_neon(void *host, char *buffer, int size, host_file *file) {
  return read_line_with<NeonVectors>(host, buffer, size, file, list_feeds_neon);
}

// Every AArch64 processor has NEON; of a 32-bit one the kernel says.
bool neon_runs_here() {
#ifdef __aarch64__
  return true;
#else
  return (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
#endif
}
#endif

bool always() { return true; }

// Every way built for this kind of processor, narrowest first.
constexpr LineVectors Variants[] = {
    {"plain", always, read_line_plain},  // 64-bit words
#ifdef __x86_64__
    {"SSE2", always, read_line_sse2},                 // every x86-64 processor has it
    {"AVX2", avx2_runs_here, read_line_avx2},         // and BMI, BMI2, POPCNT
    {"AVX-512", avx512_runs_here, read_line_avx512},  // F, BW, VBMI2, BMI, BMI2, POPCNT
#endif
#if LINE_READER_NEON
    {"NEON", neon_runs_here, read_line_neon},
#endif
};

}  // namespace

std::span<const LineVectors> all_line_vectors() { return Variants; }

const LineVectors &widest_line_vectors() {
  for (size_t i = std::size(Variants); i-- > 1;)
    if (Variants[i].runs_here()) return Variants[i];
  return Variants[0];
}

namespace {

constexpr size_t round_up(size_t size, size_t to) { return (size + to - 1) / to * to; }

// The file's state, buffer and list in one allocation of this many bytes.
size_t allocation_for(size_t capacity) {
  size_t listed_at_once = capacity < ListedAtOnce ? capacity : ListedAtOnce;
  return round_up(sizeof(host_file), Block) + capacity + ShortLine +
         (listed_at_once + 32) * sizeof(uint16_t);
}

host_file *new_file(int fd, size_t size, FileCharset charset) {
  size_t capacity = size < ReadAhead ? round_up(size + 1, Block) : ReadAhead;
  void *memory = ::operator new (allocation_for(capacity), std::align_val_t{Block}, std::nothrow);
  if (!memory) return nullptr;
  auto *file = new (memory) host_file;
  file->fd = fd;
  file->source = Cp437Reader(fd, charset);
  file->capacity = capacity;
  file->buffer = static_cast<char *>(memory) + round_up(sizeof(host_file), Block);
  file->feeds = reinterpret_cast<uint16_t *>(file->buffer + capacity + ShortLine);
  return file;
}

}  // namespace

host_file *open_file(void *host, const char *path, const char *mode) {
  if (std::strpbrk(mode, "wa+")) return nullptr;
  std::string resolved = resolve_dos_path(path, static_cast<Runtime *>(host)->drives);
  size_t size = 0;
  int fd = system::open_regular_file(resolved, size);
  if (fd < 0) return nullptr;
  host_file *file = new_file(fd, size, charset_of_file(fd).charset);
  if (!file) {
    system::close_file(fd);
    return nullptr;
  }
  // Worth a call only for a file that takes more than one read.
  if (size > file->capacity) system::expect_reading_through(fd);
  return file;
}

host_file *open_held_file(int fd, FileCharset charset) {
  size_t size = system::file_size(fd);
  host_file *file = new_file(fd, size, charset);
  if (!file) return nullptr;
  file->held = true;
  file->unreadable = !system::rewind_file(fd);
  if (size > file->capacity) system::expect_reading_through(fd);
  return file;
}

char *read_line(void *host, char *buffer, int size, host_file *file) {
  static const host_read_line_fn widest = widest_line_vectors().read_line;
  return widest(host, buffer, size, file);
}

void close_file(void *, host_file *file) {
  if (!file->held) system::close_file(file->fd);
  file->~host_file();
  ::operator delete (file, std::align_val_t{Block});
}

void rewind_file(void *, host_file *file) {
  file->unreadable = !system::rewind_file(file->fd);
  file->source.restart();
  file->begin = file->end = 0;
  file->listed = 0;
  file->next = file->count = 0;
}

}  // namespace runtime
