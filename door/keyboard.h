// The wait for the caller's key.
#ifndef DOOR_KEYBOARD_H
#define DOOR_KEYBOARD_H

namespace door {

// Returns the next key, or -1 when the caller has gone (end of input or a
// read error). On a terminal one key ends the wait, without Enter and
// without echo, and the terminal's settings come back as they were, also
// when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the program during the wait.
// Elsewhere one byte of fd ends it.
int wait_for_key(int fd);

}  // namespace door

#endif
