// SPDX-License-Identifier: MIT
// What the tests need of the system where POSIX and Windows differ.
#ifndef TESTS_TEST_PLATFORM_H
#define TESTS_TEST_PLATFORM_H

#include <filesystem>
#include <string>

namespace testing_support {

// Makes a new, empty folder of the user's own under the temporary folder.
std::filesystem::path make_temp_dir();

// The device that reads as empty: /dev/null, or NUL.
extern const char *const NullDevice;

// Whether the system has FIFOs in its file system, which Windows has not.
extern const bool HasFifos;
// Makes one at path, where HasFifos; false when that fails.
bool make_fifo(const std::string &path);

// How the host refuses a module whose header is 4 bytes: from the size of
// its symbol, or, where the exports carry no size, from where the header lies.
extern const char *const ShortHeaderRefusal;

// Two numbers that name no open descriptor, or handle, in a program the
// tests start; Windows ignores a handle's two low bits, so they are not 9.
extern const char *const UnopenedHandles[2];

// A path of this system as the plug-in is given it, naming the same file: on
// Windows the host shows the plug-in its home as drive C:, so that a path
// on the real drive C: is given in the \\?\ form, which no drive letter maps.
std::string plugin_path(const std::string &path);

// Whether the file system matches names without regard to case itself.
extern const bool NamesIgnoreCase;

}  // namespace testing_support

#endif
