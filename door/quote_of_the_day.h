// SPDX-License-Identifier: MIT
// --daily: the same quote for every caller on a local date, drawn from the
// date, the quote file and a salt, so that two boards show different ones.
#ifndef DOOR_QUOTE_OF_THE_DAY_H
#define DOOR_QUOTE_OF_THE_DAY_H

#include <cstdint>
#include <ctime>
#include <string>

namespace door {

// The salt: the configured one, else the machine's identity where the
// system keeps one, else a constant.
std::string daily_salt(const std::string &configured);

// The day's key: of the salt and the local date of when, so that it changes
// at local midnight.
uint64_t day_key(const std::string &salt, std::time_t when);

// The day's key for one quote file, as the sysop named it.
uint64_t day_key_of_file(uint64_t day, const std::string &quote_file);

}  // namespace door

#endif
