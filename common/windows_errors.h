// SPDX-License-Identifier: MIT
// Windows' errors in the errno values that quote-door's messages are told by.
#ifndef COMMON_WINDOWS_ERRORS_H
#define COMMON_WINDOWS_ERRORS_H

namespace door {

// The errno value that stands for a GetLastError value.
int errno_of(unsigned long error);

// Sets errno from GetLastError, and gives -1.
int failed_with_last_error();

}  // namespace door

#endif
