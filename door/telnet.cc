// SPDX-License-Identifier: MIT
// The state machine is libtelnet's; this file says which options quote-door
// takes and where the bytes go.
#include "door/telnet.h"

#include <libtelnet.h>

#include <new>

namespace door {

namespace {

// What a served connection agrees to: it echoes (that is, the client does
// not), suppresses go-ahead, and sends and takes 8-bit data.
constexpr telnet_telopt_t Options[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

}  // namespace

Telnet::Telnet(Mode mode, std::function<void(std::string_view)> send) : send_(std::move(send)) {
  telnet_ = telnet_init(Options, on_event, mode == Mode::Proxy ? TELNET_FLAG_PROXY : 0, this);
  if (!telnet_) throw std::bad_alloc();
}

Telnet::~Telnet() { telnet_free(telnet_); }

void Telnet::start() {
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
}

void Telnet::receive(std::string_view bytes, std::string &data) {
  data_ = &data;
  telnet_recv(telnet_, bytes.data(), bytes.size());
  data_ = nullptr;
}

void Telnet::send(std::string_view data) { telnet_send(telnet_, data.data(), data.size()); }

void Telnet::on_event(telnet_t *, telnet_event_t *event, void *self) {
  auto &telnet = *static_cast<Telnet *>(self);
  switch (event->type) {
    case TELNET_EV_DATA:
      if (telnet.data_) telnet.data_->append(event->data.buffer, event->data.size);
      break;
    case TELNET_EV_SEND:
      telnet.send_({event->data.buffer, event->data.size});
      break;
    default:
      // Commands, negotiation and sub-negotiation are not keys, and a
      // malformed sequence from the client is dropped as libtelnet found it.
      break;
  }
}

}  // namespace door
