// SPDX-License-Identifier: MIT
// What a caller has been shown of a quote file, kept in a folder of the
// sysop's (--remember DIR): one record of fixed size per caller and quote
// file, read before the run shows a quote and written in place, under the
// file's lock, when the key wait begins. A record lost or torn costs the
// caller a repeat, never a quote file.
#ifndef DOOR_CALLER_MEMORY_H
#define DOOR_CALLER_MEMORY_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "door/caller_order.h"

namespace door {

// "QDCM", the version, the caller's key, the order's seed, position, size
// and last quote, and a checksum of all before it; little-endian.
inline constexpr size_t MemoryRecordSize = 40;
inline constexpr uint32_t MemoryVersion = 1;
using MemoryRecord = std::array<unsigned char, MemoryRecordSize>;

// The record's file in DIR: a name made of the caller and the quote file as
// the sysop named it, hashed, so that a user name of any bytes and length
// makes a name of 16 hexadecimal digits.
std::string memory_file_name(const std::string &user, const std::string &quote_file);
// What the record holds to say whose it is, told apart from the file's name.
uint64_t memory_key(const std::string &user, const std::string &quote_file);

MemoryRecord encode_memory(uint64_t key, const CallerOrder &order);
enum class RecordState { Empty, Good, Corrupt, OtherVersion, OtherCaller };
// Reads the size bytes of a record file's start: its order when Good.
RecordState decode_memory(const unsigned char *bytes, size_t size, uint64_t key,
                          CallerOrder &order);

class CallerMemory {
 public:
  CallerMemory() = default;
  ~CallerMemory();
  CallerMemory(const CallerMemory &) = delete;
  CallerMemory &operator=(const CallerMemory &) = delete;

  // Opens the caller's record of the quote file in dir and reads it, under
  // the lock. False when the caller cannot be remembered this run (the
  // folder missing or not writable, a record of another version, the lock
  // held too long), with one line in note; a corrupt record is true, and a
  // new order starts, also with a line in note.
  // A record that does not exist is made, unless create is false (--list's).
  bool open(const std::string &dir, const std::string &user, const std::string &quote_file,
            std::string &note, bool create = true);
  bool on() const { return remembered_; }
  // In a process that chooses the quote but leaves the record to another
  // (the supervisor's child): the order read stays, the file is not touched.
  void leave_file() { fd_ = -1; }
  // The order as read; none for a caller without one.
  const std::optional<CallerOrder> &order() const { return order_; }
  // The caller's next quote among count (>= 1), as the record read says.
  NextQuote next(uint32_t count) const;
  // The caller has been shown next(count): the order after it is written in
  // place, unless another node's run has written the record since it was
  // read (that run's order counts). False with one line when it cannot be.
  bool advance(uint32_t count, std::string &error);

 private:
  std::string path_;
  int fd_ = -1;
  bool remembered_ = false;
  uint64_t key_ = 0;
  uint64_t fresh_seed_ = 0;
  std::optional<CallerOrder> order_;
  MemoryRecord read_{};  // the file's bytes as read, to tell another run's write
  size_t read_size_ = 0;
};

}  // namespace door

#endif
