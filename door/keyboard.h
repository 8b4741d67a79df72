// The wait for the caller's key.
#ifndef DOOR_KEYBOARD_H
#define DOOR_KEYBOARD_H

namespace door {

// While it lives, a terminal on fd gives one key at a time, without Enter and
// without echo; its settings come back as they were when it ends, and also
// when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the program meanwhile. On
// anything but a terminal it changes nothing.
class KeyWait {
 public:
  explicit KeyWait(int fd);
  ~KeyWait();
  KeyWait(const KeyWait &) = delete;
  KeyWait &operator=(const KeyWait &) = delete;

  // The next key, or one byte where fd is no terminal; -1 when the caller has
  // gone (end of input or a read error).
  int read_key();

 private:
  int fd_;
  bool terminal_;
};

}  // namespace door

#endif
