// The office's TCP applications. Each starts at `t` and returns the time of its last frame.
#pragma once

#include <cstddef>
#include <string_view>

#include "office_net.h"

namespace samples::office {

Micros web_visit(Office& o, Micros t, Pc& client, RemoteHost& site, std::string_view host, int pages);
Micros intranet_visit(Office& o, Micros t, Pc& client, int pages);  // the web server on sunny's second address
Micros ftp_download(Office& o, Micros t, Pc& client, std::size_t size);
Micros telnet_session(Office& o, Micros t, Pc& client, int commands);
Micros mail_session(Office& o, Micros t, Pc& client);  // sends one message with SMTP, fetches one with POP3
Micros print_job(Office& o, Micros t, Pc& client, std::size_t size);  // LPD to the printer

}  // namespace samples::office
