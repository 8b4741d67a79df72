// The one way quote-door tells the sysop, on standard error, why a caller saw
// no quote: a caller never sees these lines.
#ifndef DOOR_DIAGNOSE_H
#define DOOR_DIAGNOSE_H

#include <string>

namespace door {

// Off where standard error is the caller's own descriptor, so that nothing
// meant for the sysop reaches the caller's screen.
void set_diagnostics(bool on);

// Writes "quote-door: message" as one line on standard error, its bytes
// made printable, unless diagnostics are off.
void diagnose(const std::string &message);

}  // namespace door

#endif
