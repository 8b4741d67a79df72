// SPDX-License-Identifier: MIT
// Serving, the state machine is libtelnet's; this file says which options
// quote-door takes and where the bytes go. A BBS's telnet is the door's own
// reader's.
// libtelnet, and the zlib it brings, are loaded only for a connection that
// the door serves, so that no other run pays for them.
#include "caller_line/telnet.h"

#include <dlfcn.h>
#include <libtelnet.h>

#include <new>

namespace door {

namespace {

// The functions of libtelnet that quote-door calls.
struct Library {
  decltype(&telnet_init) init;
  decltype(&telnet_free) free;
  decltype(&telnet_recv) recv;
  decltype(&telnet_send) send;
  decltype(&telnet_negotiate) negotiate;
  decltype(&telnet_ttype_send) ttype_send;
};
Library Libtelnet;

// What a served connection agrees to: it echoes (that is, the client does
// not), suppresses go-ahead, sends and takes 8-bit data, and lets the client
// say its terminal's type and window size.
constexpr telnet_telopt_t Options[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT}, {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO}, {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},   {-1, 0, 0},
};
// As much of a terminal type as is kept: the longest of the table's names
// and their kin fit many times over.
constexpr size_t TypeBound = 40;

template <typename Function>
bool bind(void *library, const char *name, Function &function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

}  // namespace

bool load_telnet(std::string &error) {
  if (Libtelnet.init) return true;
  void *library = dlopen(LIBTELNET_SONAME, RTLD_NOW | RTLD_LOCAL);
  Library bound;
  if (!library || !bind(library, "telnet_init", bound.init) ||
      !bind(library, "telnet_free", bound.free) || !bind(library, "telnet_recv", bound.recv) ||
      !bind(library, "telnet_send", bound.send) ||
      !bind(library, "telnet_negotiate", bound.negotiate) ||
      !bind(library, "telnet_ttype_send", bound.ttype_send)) {
    error = std::string("cannot load libtelnet (" LIBTELNET_SONAME "): ") + dlerror();
    return false;
  }
  Libtelnet = bound;
  return true;
}

Telnet::Telnet(Mode mode, std::function<void(std::string_view)> send)
    : mode_(mode), send_(std::move(send)) {
  if (mode_ == Mode::Proxy) return;
  telnet_ = Libtelnet.init(Options, on_event, 0, this);
  if (!telnet_) throw std::bad_alloc();
}

Telnet::~Telnet() {
  if (telnet_) Libtelnet.free(telnet_);
}

void Telnet::start(bool ask_type, bool ask_size) {
  if (mode_ == Mode::Proxy) return;
  Libtelnet.negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_ECHO);
  Libtelnet.negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
  Libtelnet.negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
  Libtelnet.negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
  asked_type_ = ask_type;
  if (ask_type) Libtelnet.negotiate(telnet_, TELNET_DO, TELNET_TELOPT_TTYPE);
  if (ask_size) Libtelnet.negotiate(telnet_, TELNET_DO, TELNET_TELOPT_NAWS);
}

void Telnet::receive(std::string_view bytes, std::string &data) {
  if (mode_ == Mode::Proxy) return reader_.read(bytes, data);
  data_ = &data;
  Libtelnet.recv(telnet_, bytes.data(), bytes.size());
  data_ = nullptr;
}

void Telnet::send(std::string_view data) {
  if (mode_ == Mode::Proxy) return send_(telnet_escaped(data));
  Libtelnet.send(telnet_, data.data(), data.size());
}

void Telnet::on_event(telnet_t *, telnet_event_t *event, void *self) {
  auto &telnet = *static_cast<Telnet *>(self);
  switch (event->type) {
    case TELNET_EV_WILL:
      // The type is asked for once the client will send it.
      if (event->neg.telopt == TELNET_TELOPT_TTYPE && telnet.asked_type_)
        Libtelnet.ttype_send(telnet.telnet_);
      break;
    case TELNET_EV_WONT:
      if (event->neg.telopt == TELNET_TELOPT_TTYPE) telnet.type_answered_ = true;
      if (event->neg.telopt == TELNET_TELOPT_NAWS) telnet.size_answered_ = true;
      break;
    case TELNET_EV_TTYPE:
      if (event->ttype.cmd == TELNET_TTYPE_IS && event->ttype.name) {
        telnet.terminal_type_ = std::string(event->ttype.name).substr(0, TypeBound);
        telnet.type_answered_ = true;
      }
      break;
    case TELNET_EV_SUBNEGOTIATION:
      if (event->sub.telopt == TELNET_TELOPT_NAWS && event->sub.size == 4) {
        auto *size = reinterpret_cast<const unsigned char *>(event->sub.buffer);
        int width = size[0] << 8 | size[1];
        if (width > 0) telnet.columns_ = width;
        telnet.size_answered_ = true;
      }
      break;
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
