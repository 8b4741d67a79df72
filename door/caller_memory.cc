// SPDX-License-Identifier: MIT
// The callers' records: their names, their bytes, and their reading and
// writing under the lock.
#include "door/caller_memory.h"

#include <cstring>

#include "door/memory_file.h"
#include "runtime/runtime.h"

namespace door {

namespace {

// Keeps each caller's place in the order of a quote file's quotes, in one small file for each pair
// of the two. CallerMemory::open reads the record under the lock, next works out the coming quote
// from it, and advance takes the lock again to store the step. The lock is not held in between, so
// advance writes only when the file still holds what open read. When open has refused the file,
// next still gives a quote and advance does nothing.
constexpr unsigned char Magic[4] = {'Q', 'D', 'C', 'M'};

// FNV-1a over the caller and the quote file, each after its length, so that
// no two pairs run together; then SplitMix64's finish, from a basis of its own
// for the name and for the key.
uint64_t hash_of(uint64_t basis, const std::string &user, const std::string &quote_file) {
  // Without the lengths, the pairs (ab, c) and (a, bc) would feed in the same bytes. Any change to
  // these steps gives other names and keys, and the records already stored are no longer found.
  uint64_t hash = basis;
  auto take = [&hash](const std::string &text) {
    uint64_t length = text.size();
    for (int i = 0; i < 8; ++i) hash = (hash ^ ((length >> (8 * i)) & 0xFF)) * 0x100000001B3u;
    for (unsigned char c : text) hash = (hash ^ c) * 0x100000001B3u;
  };
  take(user);
  take(quote_file);
  hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9u;
  hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBu;
  return hash ^ (hash >> 31);
}

uint32_t checksum(const unsigned char *bytes, size_t size) {
  uint32_t sum = 0x811C9DC5u;
  for (size_t i = 0; i < size; ++i) sum = (sum ^ bytes[i]) * 0x01000193u;
  return sum;
}

void put(unsigned char *at, uint64_t value, int bytes) {
  // Low byte first whatever the machine's own order: 258 in 4 bytes becomes 2, 1, 0, 0.
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t get(const unsigned char *at, int bytes) {
  uint64_t value = 0;
  // Widened before the shift, since a plain int cannot be shifted by 32 bits or more.
  for (int i = 0; i < bytes; ++i) value |= uint64_t{at[i]} << (8 * i);
  return value;
}

std::string failure_of(int failure) {
  if (failure == MemoryNotRegular) return "not a regular file";
  if (failure == MemoryLocked) return "locked by another run for over 2 seconds";
  return std::strerror(failure);
}

}  // namespace

std::string memory_file_name(const std::string &user, const std::string &quote_file) {
  uint64_t hash = hash_of(0xCBF29CE484222325u, user, quote_file);
  static const char Digits[] = "0123456789abcdef";
  std::string name(16, '0');
  // Filled from the right, so leading zeros stay and the name is always 16 characters: a hash of
  // 0x1F ends in 1f after 14 zeros.
  for (int i = 15; i >= 0; --i, hash >>= 4) name[i] = Digits[hash & 0xF];
  return name;
}

uint64_t memory_key(const std::string &user, const std::string &quote_file) {
  return hash_of(0x84222325CBF29CE4u, user, quote_file);
}

MemoryRecord encode_memory(uint64_t key, const CallerOrder &order) {
  MemoryRecord record{};
  std::memcpy(record.data(), Magic, sizeof Magic);
  put(&record[4], MemoryVersion, 4);
  put(&record[8], key, 8);
  put(&record[16], order.seed, 8);
  put(&record[24], order.position, 4);
  put(&record[28], order.size, 4);
  put(&record[32], order.last, 4);
  // Has to come last, as it covers the 36 bytes filled in above.
  put(&record[36], checksum(record.data(), 36), 4);
  return record;
}

RecordState decode_memory(const unsigned char *bytes, size_t size, uint64_t key,
                          CallerOrder &order) {
  if (size == 0) return RecordState::Empty;
  if (size != MemoryRecordSize || std::memcmp(bytes, Magic, sizeof Magic) != 0)
    return RecordState::Corrupt;
  // A version's record may differ in all but its first 8 bytes.
  if (get(&bytes[4], 4) != MemoryVersion) return RecordState::OtherVersion;
  // Comes before the key's test, so that a damaged key counts as corrupt and not as another
  // caller's.
  if (get(&bytes[36], 4) != checksum(bytes, 36)) return RecordState::Corrupt;
  if (get(&bytes[8], 8) != key) return RecordState::OtherCaller;
  order = {get(&bytes[16], 8), static_cast<uint32_t>(get(&bytes[24], 4)),
           static_cast<uint32_t>(get(&bytes[28], 4)), static_cast<uint32_t>(get(&bytes[32], 4))};
  return RecordState::Good;
}

CallerMemory::~CallerMemory() {
  if (fd_ >= 0) close_memory_file(fd_);
}

bool CallerMemory::open(const std::string &dir, const std::string &user,
                        const std::string &quote_file, std::string &note, bool create) {
  path_ = dir + "/" + memory_file_name(user, quote_file);
  key_ = memory_key(user, quote_file);
  fresh_seed_ = runtime::system_seed();
  // Gives up remembering for this run. With fd_ at -1 the destructor does not close the file a
  // second time, and advance returns at once.
  auto refuse = [&](const std::string &why) {
    note = "--remember: " + path_ + ": " + why + "; this caller's quote is a random one";
    if (fd_ >= 0) close_memory_file(fd_);
    fd_ = -1;
    remembered_ = false;
    return false;
  };
  int failure = 0;
  fd_ = open_memory_file(path_, create, failure);
  if (fd_ < 0) return refuse(failure_of(failure));
  if (int locked = lock_memory_file(fd_)) return refuse(failure_of(locked));
  // One byte more than a record tells a longer file from one.
  unsigned char bytes[MemoryRecordSize + 1];
  int read_failure = read_memory_record(fd_, bytes, sizeof bytes, read_size_);
  unlock_memory_file(fd_);
  if (read_failure != 0) return refuse(failure_of(read_failure));
  std::memcpy(read_.data(), bytes, std::min(read_size_, MemoryRecordSize));
  CallerOrder order;
  switch (decode_memory(bytes, read_size_, key_, order)) {
    case RecordState::Good:
      order_ = order;
      break;
    case RecordState::Empty:
    // The names of two pairs met in one hash, and the keys tell them apart. As with an empty file,
    // order_ stays as it was and advance later replaces the record.
    case RecordState::OtherCaller:
      break;
    case RecordState::Corrupt:
      note = "--remember: " + path_ +
             ": not a record of quote-door's; this caller's order starts afresh";
      break;
    case RecordState::OtherVersion:
      return refuse("a record of another version of quote-door, left as it is");
  }
  remembered_ = true;
  return true;
}

NextQuote CallerMemory::next(uint32_t count) const {
  // fresh_seed_ is drawn once, in open, so that until advance succeeds each call with the same
  // count passes the same values, and advance stores the step that belongs to the quote already
  // chosen.
  return next_quote(order_, count, fresh_seed_);
}

bool CallerMemory::advance(uint32_t count, std::string &error) {
  if (fd_ < 0 || count == 0) return true;
  CallerOrder after = next(count).after;
  MemoryRecord record = encode_memory(key_, after);
  auto fail = [&](int failure) {
    error = "--remember: " + path_ + ": " + failure_of(failure) + "; this call is not remembered";
    return false;
  };
  if (int locked = lock_memory_file(fd_)) return fail(locked);
  unsigned char now[MemoryRecordSize + 1];
  size_t now_size = 0;
  int failure = read_memory_record(fd_, now, sizeof now, now_size);
  // Another run for the same caller may have stored its step since open let go of the lock. If two
  // runs both read position 5, the first to get here writes and the second finds other bytes.
  bool unchanged = failure == 0 && now_size == read_size_ &&
                   std::memcmp(now, read_.data(), std::min(now_size, MemoryRecordSize)) == 0;
  if (unchanged)
    failure = write_memory_record(fd_, record.data(), record.size(), now_size > record.size());
  unlock_memory_file(fd_);
  if (failure != 0) return fail(failure);
  // The other run's record stands, and losing to it is not reported as an error.
  if (!unchanged) return true;
  // Changed only after a successful write, so that a further advance goes on from this step and
  // compares with the bytes now in the file.
  order_ = after;
  read_ = record;
  read_size_ = record.size();
  return true;
}

}  // namespace door
