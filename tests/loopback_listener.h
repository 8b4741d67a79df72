// SPDX-License-Identifier: MIT
// A BBS's port on 127.0.0.1 for the door to connect to (--connect), as the
// tests hold it: accepted, read and written with waits scaled by the time
// factor, closed or refusing at will.
#ifndef TESTS_LOOPBACK_LISTENER_H
#define TESTS_LOOPBACK_LISTENER_H

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "tests/test_support.h"

namespace testing_support {

class Listener {
  using Clock = std::chrono::steady_clock;

 public:
  Listener() {
    listening_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listening_ < 0 || bind(listening_, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
        listen(listening_, 4) != 0 ||
        getsockname(listening_, reinterpret_cast<sockaddr *>(&address), &size) != 0)
      ADD_FAILURE() << "no listener on 127.0.0.1: " << std::strerror(errno);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() {
    if (closer_.joinable()) closer_.join();
    for (int fd : {caller_, listening_})
      if (fd >= 0) close(fd);
  }
  std::string port() const { return std::to_string(port_); }

  bool accept_within(std::chrono::milliseconds limit) {
    pollfd ready = {listening_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(scaled(limit).count())) != 1) return false;
    caller_ = accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
    return caller_ >= 0;
  }
  // A port that refuses: nothing listens on it any more.
  void stop_listening() {
    close(listening_);
    listening_ = -1;
  }
  // Each connection closed as soon as it is accepted.
  void close_at_once() {
    closer_ = std::thread([this] {
      if (!accept_within(std::chrono::seconds(10))) return;
      close(caller_);
      caller_ = -1;
    });
  }

  void send(const std::string &bytes) { ASSERT_TRUE(try_send(bytes)); }
  bool try_send(const std::string &bytes) {
    return ::send(caller_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  void hang_up() {
    close(caller_);
    caller_ = -1;
  }
  // Reads until text has come; false when the time runs out first.
  bool wait_for(const std::string &text, std::chrono::milliseconds limit) {
    auto until = Clock::now() + scaled(limit);
    while (got_.find(text) == std::string::npos && Clock::now() < until)
      if (read_some(until) <= 0) return got_.find(text) != std::string::npos;
    return got_.find(text) != std::string::npos;
  }
  // Reads until the door's end closes: true when it closed cleanly (the end
  // of the stream), false when it was reset or the time ran out.
  bool read_to_clean_end(std::chrono::milliseconds limit) {
    auto until = Clock::now() + scaled(limit);
    for (int reads = 0; reads < 100000 && Clock::now() < until; ++reads) {
      ssize_t got = read_some(until);
      if (got == 0) return true;
      if (got < 0) return false;
    }
    return false;
  }
  const std::string &got() const { return got_; }

 private:
  // What came, 0 at the end of the stream, -1 on an error or when the time ran out.
  ssize_t read_some(Clock::time_point until) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    pollfd ready = {caller_, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1) return -1;
    char bytes[4096];
    ssize_t got = recv(caller_, bytes, sizeof bytes, 0);
    if (got > 0) got_.append(bytes, static_cast<size_t>(got));
    return got;
  }

  int listening_ = -1;
  int caller_ = -1;
  int port_ = 0;
  std::string got_;
  std::thread closer_;
};

}  // namespace testing_support

#endif
