// The office's TCP applications: web browsing, the intranet server, FTP, telnet, mail and printing.
#include "office_apps.h"

#include "text_fill.h"

namespace samples::office {

namespace {
// The peer points at the station's IP state instead of copying it, so the station must outlive the
// session. `to` is the next hop on the segment: the other station, or the router for a remote
// host.
TcpPeer lan_peer(IpStation& station, const Mac& to, std::uint16_t port, std::uint16_t window, Micros turnaround) {
  TcpPeer p;
  p.host = &station.ip;
  p.link = link(station.mac, to);
  p.port = port;
  p.window = window;
  p.turnaround = turnaround;
  return p;
}

// Takes a port from next_port() on each call, so call it once per connection.
TcpPeer client_peer(Office& o, Pc& client, const Mac& to) {
  return lan_peer(client.station, to, next_port(o), client.window, client.turnaround);
}

// The line end is added after every part, the last included, so callers pass text without one.
Bytes lines(std::initializer_list<std::string_view> parts) {
  Bytes out;
  for (std::string_view p : parts) {
    put_text(out, p);
    put_text(out, "\r\n");
  }
  return out;
}

// An LPD command or subcommand: its code, its operands, a line feed (RFC 1179).
Bytes lpd_command(std::uint8_t code, std::string_view operands) {
  Bytes out{code};
  put_text(out, operands);
  put8(out, '\n');
  return out;
}

// One message of a text protocol after `think`; the answer that follows carries its acknowledgement.
Micros say(TcpSession& s, Micros t, Side who, const Bytes& text, Micros think) {
  return s.send(who, t + think, text);
}
}  // namespace

// Looks the name up once, then opens a fresh connection for each page. The returned time includes
// the reading pause after the last page, so calls can be chained as one user's browsing.
Micros web_visit(Office& o, Micros t, Pc& client, RemoteHost& site, std::string_view host, int pages) {
  t = dns_lookup(o, t, client, host, site.ip.address) + client.turnaround;
  for (int page = 0; page < pages; ++page) {
    TcpPeer server;
    server.host = &site.ip;
    // The site lies beyond the router, so its frames carry the router's MAC on this segment
    // although the IP address is the site's own.
    server.link = link(o.net.router.mac, client.station.mac);
    server.port = 80;
    server.window = 16384;
    server.turnaround = site.round_trip;
    server.path_kbit = site.path_kbit;
    TcpSession s(o.capture, o.prng, client_peer(o, client, o.net.router.mac), server);
    s.keep_whole();
    t = s.connect(t);
    // The first page is the root and draws nothing; only later pages take a number from the
    // generator.
    const std::string path = page == 0 ? "/" : "/news/item" + std::to_string(o.prng.range(10, 99)) + ".html";
    std::string request = "GET " + path + " HTTP/1.0\r\n";
    request += "User-Agent: Mozilla/3.01 (Win95; I)\r\nHost: ";
    request += host;
    request += "\r\nAccept: image/gif, image/jpeg, */*\r\n\r\n";
    t = s.send(Side::Client, t + 200, text_bytes(request));
    // The body has to exist before the header, which states its length.
    const std::string body = html_page(o.prng, host, o.prng.range(900, 14000));
    std::string response = "HTTP/1.0 200 OK\r\nServer: Apache/1.1.3\r\nContent-Type: text/html\r\nContent-Length: ";
    response += std::to_string(body.size());
    response += "\r\n\r\n";
    response += body;
    t = s.send(Side::Server, t + site.round_trip, text_bytes(response), true);
    // HTTP/1.0: the server closes once the page is out.
    t = s.close(Side::Server, t + ms(2));
    t += seconds(o.prng.range(2, 7));
  }
  return t;
}

Micros intranet_visit(Office& o, Micros t, Pc& client, int pages) {
  for (int page = 0; page < pages; ++page) {
    TcpPeer server;
    // Uses sunny's second IP address with sunny's own MAC, and no name lookup comes first. In the
    // captures this is the traffic that goes with the ARP answer for that second address.
    server.host = &o.net.sunny_alias;
    server.link = link(o.net.sunny.mac, client.station.mac);
    server.port = 80;
    server.window = 24576;
    server.turnaround = kLanAnswer;
    TcpSession s(o.capture, o.prng, client_peer(o, client, o.net.sunny.mac), server);
    s.keep_whole();
    t = s.connect(t);
    std::string request = "GET /phone-list.html HTTP/1.0\r\nUser-Agent: Mozilla/3.01 (Win95; I)\r\n";
    request += "Host: www.office.example\r\nAccept: */*\r\n\r\n";
    t = s.send(Side::Client, t + 200, text_bytes(request));
    const std::string body = html_page(o.prng, "Office phone list", o.prng.range(2000, 6000));
    std::string response = "HTTP/1.0 200 OK\r\nServer: NCSA/1.5\r\nContent-Type: text/html\r\nContent-Length: ";
    response += std::to_string(body.size()) + "\r\n\r\n" + body;
    t = s.send(Side::Server, t + ms(3), text_bytes(response), true);
    t = s.close(Side::Server, t + ms(1));
    t += seconds(o.prng.range(3, 9));
  }
  return t;
}

// Runs two connections on one clock: the control session stays open while the data session opens,
// carries the file and closes. Each step starts from the time the previous one returned, which
// keeps the replies in order across both.
Micros ftp_download(Office& o, Micros t, Pc& client, std::size_t size) {
  IpStation& sunny = o.net.sunny;
  TcpPeer server = lan_peer(sunny, client.station.mac, 21, 24576, kLanAnswer);
  TcpSession control(o.capture, o.prng, client_peer(o, client, sunny.mac), server);
  const Micros user = ms(900);
  t = control.connect(t);
  t = say(control, t, Side::Server, lines({"220 sunny FTP server (SunOS 5.5) ready."}), ms(5));
  t = say(control, t, Side::Client, lines({"USER uwe"}), user);
  t = say(control, t, Side::Server, lines({"331 Password required for uwe."}), ms(2));
  t = say(control, t, Side::Client, lines({"PASS letmein"}), user);
  t = say(control, t, Side::Server, lines({"230 User uwe logged in."}), ms(20));
  t = say(control, t, Side::Client, lines({"TYPE I"}), ms(200));
  t = say(control, t, Side::Server, lines({"200 Type set to I."}), ms(1));
  const std::uint16_t data_port = next_port(o);
  const Ip4& a = client.station.ip.address;
  const std::string port_command = "PORT " + std::to_string(a.octet[0]) + "," + std::to_string(a.octet[1]) + "," +
                                   std::to_string(a.octet[2]) + "," + std::to_string(a.octet[3]) + "," +
                                   std::to_string(data_port >> 8) + "," + std::to_string(data_port & 0xFF);
  t = say(control, t, Side::Client, lines({port_command}), ms(30));
  t = say(control, t, Side::Server, lines({"200 PORT command successful."}), ms(1));
  t = say(control, t, Side::Client, lines({"RETR release.tar"}), ms(30));
  t = say(control, t, Side::Server,
          lines({"150 Binary data connection for release.tar (" + std::to_string(size) + " bytes)."}), ms(2));
  // Active mode: the server opens the data connection from port 20.
  TcpPeer data_server = lan_peer(sunny, client.station.mac, 20, 24576, kLanAnswer);
  // Built with lan_peer() because client_peer() would take another port, and this one must match
  // the port announced in PORT.
  TcpPeer data_client = lan_peer(client.station, sunny.mac, data_port, client.window, client.turnaround);
  // The side that opens the connection is passed first, so within this session Side::Client means
  // sunny, the FTP server. The file is therefore sent and closed from Side::Client below.
  TcpSession data(o.capture, o.prng, data_server, data_client);
  t = data.connect(t + ms(1));
  Bytes file;
  file.reserve(size);
  // One draw per byte, so the file size decides where the generator stands for everything built
  // later.
  for (std::size_t i = 0; i < size; ++i) file.push_back(static_cast<std::uint8_t>(o.prng.next()));
  t = data.send(Side::Client, t + ms(1), file, true);
  t = data.close(Side::Client, t + ms(1));
  // t now comes from closing the data connection, so the completion message follows the end of the
  // file.
  t = say(control, t, Side::Server, lines({"226 Transfer complete."}), ms(1));
  t = say(control, t, Side::Client, lines({"QUIT"}), seconds(2));
  t = say(control, t, Side::Server, lines({"221 Goodbye."}), ms(1));
  return control.close(Side::Server, t + ms(1));
}

// Plays a login, some random commands and a logout. User input goes out one character per segment,
// while the server's output is sent as whole blocks.
Micros telnet_session(Office& o, Micros t, Pc& client, int commands) {
  IpStation& sunny = o.net.sunny;
  TcpSession s(o.capture, o.prng, client_peer(o, client, sunny.mac),
               lan_peer(sunny, client.station.mac, 23, 24576, kLanAnswer));
  t = s.connect(t);
  // Option negotiation: terminal type, then echo and suppress-go-ahead from the server.
  t = s.send(Side::Server, t + ms(3), Bytes{255, 253, 24});
  t = s.send(Side::Client, t + ms(1), Bytes{255, 251, 24});
  // A subnegotiation runs from 255 250 to 255 240. This one asks for the terminal type, and the
  // client's block below answers with the name between the same markers.
  t = s.send(Side::Server, t + ms(1), Bytes{255, 250, 24, 1, 255, 240});
  Bytes terminal{255, 250, 24, 0};
  put_text(terminal, "VT100");
  put(terminal, Bytes{255, 240});
  t = s.send(Side::Client, t + ms(1), terminal);
  // The server offers to echo, which is why typed characters come back from its side in
  // type_line().
  t = s.send(Side::Server, t + ms(2), Bytes{255, 251, 1, 255, 251, 3});
  t = s.send(Side::Client, t + ms(1), Bytes{255, 253, 1, 255, 253, 3});
  t = s.send(Side::Server, t + ms(5), text_bytes("\r\n\r\nSunOS 5.5\r\n\r\nlogin: "), true);

  // Changes t through its reference capture, so the sends after each call continue from the last
  // keystroke.
  const auto type_line = [&](std::string_view text, bool echo) {
    for (char c : text) {
      t = s.send(Side::Client, t + ms(o.prng.range(120, 400)), Bytes{static_cast<std::uint8_t>(c)});
      // With echo on, each character returns after 1 ms. For the password nothing is sent back, so
      // the server gives a bare acknowledgement after 150 ms instead.
      if (echo) t = s.send(Side::Server, t + ms(1), Bytes{static_cast<std::uint8_t>(c)});
      else t = s.ack(Side::Server, t + ms(150));
    }
    // Enter travels as CR NUL and gets no echo of its own here; the server texts sent next start
    // with the line break.
    t = s.send(Side::Client, t + ms(o.prng.range(150, 500)), Bytes{'\r', 0});
  };
  type_line("admin", true);
  t = s.send(Side::Server, t + ms(2), text_bytes("\r\nPassword:"));
  type_line("secret9", false);
  t = s.send(Side::Server, t + ms(40), text_bytes("\r\nLast login: Tue Mar  4 17:02:11 from pc-admin\r\nsunny% "),
             true);
  const std::string_view kCommands[] = {"ls -l", "df -k", "ps -ef", "tail /var/adm/messages", "who", "uptime"};
  for (int i = 0; i < commands; ++i) {
    // The bound must equal the number of entries in kCommands.
    const std::string_view command = kCommands[o.prng.below(6)];
    t += seconds(o.prng.range(1, 4));
    type_line(command, true);
    // The length is an argument, so it is drawn before filler_text() takes its own draws. This
    // keeps the order of draws the same on every compiler.
    const std::string output = "\r\n" + filler_text(o.prng, o.prng.range(80, 2400)) + "\r\nsunny% ";
    t = s.send(Side::Server, t + ms(o.prng.range(5, 60)), text_bytes(output), true);
  }
  t += seconds(2);
  type_line("exit", true);
  t = s.send(Side::Server, t + ms(3), text_bytes("\r\nlogout\r\n"));
  return s.close(Side::Server, t + ms(1));
}

// Sends one message by SMTP on port 25, then a second later fetches another by POP3 on port 110,
// each over its own connection.
Micros mail_session(Office& o, Micros t, Pc& client) {
  IpStation& sunny = o.net.sunny;
  const Micros pause = ms(3);
  {
    TcpSession s(o.capture, o.prng, client_peer(o, client, sunny.mac),
                 lan_peer(sunny, client.station.mac, 25, 24576, kLanAnswer));
    t = s.connect(t);
    t = say(s, t, Side::Server, lines({"220 sunny.office.example ESMTP Sendmail 8.8.5/8.8.5; Wed, 5 Mar 1997"}), ms(8));
    // lines() receives views into this temporary string. That works because the temporary lives
    // until the end of the statement, and the text has been copied by then.
    t = say(s, t, Side::Client, lines({"HELO " + client.name}), pause);
    t = say(s, t, Side::Server, lines({"250 sunny.office.example Hello " + client.name + ", pleased to meet you"}),
            pause);
    // substr(3) drops a three-character prefix, so "pc-carla" becomes "carla". A name shorter than
    // three characters would throw std::out_of_range. The POP3 login and print_job() derive the
    // user the same way.
    t = say(s, t, Side::Client, lines({"MAIL FROM:<" + client.name.substr(3) + "@office.example>"}), pause);
    t = say(s, t, Side::Server, lines({"250 Sender ok"}), pause);
    t = say(s, t, Side::Client, lines({"RCPT TO:<team@office.example>"}), pause);
    t = say(s, t, Side::Server, lines({"250 Recipient ok"}), pause);
    t = say(s, t, Side::Client, lines({"DATA"}), pause);
    t = say(s, t, Side::Server, lines({"354 Enter mail, end with \".\" on a line by itself"}), pause);
    // The lone dot at the end closes the DATA phase, so the server's acceptance must come after
    // this message. The text holds its own line ends and therefore bypasses lines().
    std::string message = "Subject: weekly status\r\n\r\n" + filler_text(o.prng, o.prng.range(300, 3000)) + "\r\n.\r\n";
    t = say(s, t, Side::Client, text_bytes(message), pause);
    t = say(s, t, Side::Server, lines({"250 Message accepted for delivery"}), ms(15));
    t = say(s, t, Side::Client, lines({"QUIT"}), pause);
    t = say(s, t, Side::Server, lines({"221 sunny.office.example closing connection"}), pause);
    t = s.close(Side::Server, t + ms(1));
  }
  t += seconds(1);
  TcpSession s(o.capture, o.prng, client_peer(o, client, sunny.mac),
               lan_peer(sunny, client.station.mac, 110, 24576, kLanAnswer));
  t = s.connect(t);
  t = say(s, t, Side::Server, lines({"+OK QPOP (version 2.2) at sunny starting."}), ms(6));
  t = say(s, t, Side::Client, lines({"USER " + client.name.substr(3)}), pause);
  t = say(s, t, Side::Server, lines({"+OK Password required."}), pause);
  t = say(s, t, Side::Client, lines({"PASS mailpw"}), pause);
  t = say(s, t, Side::Server, lines({"+OK 1 messages (1840 octets)"}), ms(30));
  t = say(s, t, Side::Client, lines({"RETR 1"}), pause);
  const std::string mail = "+OK 1840 octets\r\nSubject: lunch\r\n\r\n" + filler_text(o.prng, 1790) + "\r\n.\r\n";
  t = say(s, t, Side::Server, text_bytes(mail), pause);
  t = say(s, t, Side::Client, lines({"DELE 1"}), pause);
  t = say(s, t, Side::Server, lines({"+OK Message 1 has been deleted."}), pause);
  t = say(s, t, Side::Client, lines({"QUIT"}), pause);
  t = say(s, t, Side::Server, lines({"+OK Pop server at sunny signing off."}), pause);
  return s.close(Side::Server, t + ms(1));
}

// Every client step, whether command or file, waits for a single zero byte from the printer before
// the next one begins. The control file goes first and names the data file that follows.
Micros print_job(Office& o, Micros t, Pc& client, std::size_t size) {
  IpStation& printer = o.net.printer;
  // LPD clients bind a reserved port (RFC 1179).
  TcpPeer from = lan_peer(client.station, printer.mac, static_cast<std::uint16_t>(721 + o.prng.below(11)),
                          client.window, client.turnaround);
  TcpSession s(o.capture, o.prng, from, lan_peer(printer, client.station.mac, 515, 4096, ms(2)));
  t = s.connect(t);
  const Micros pause = ms(2);
  t = say(s, t, Side::Client, lpd_command(0x02, "lp"), pause);
  t = say(s, t, Side::Server, Bytes{0}, pause);
  // The data file name here must match the one in the 0x03 command below. For pc-karl the lines
  // are "Hpc-karl", "Pkarl" and "ldfA001pc-karl", 30 bytes with their line feeds, so the command
  // reads "30 cfA001pc-karl".
  const std::string control = "H" + client.name + "\nP" + client.name.substr(3) + "\nldfA001" + client.name + "\n";
  t = say(s, t, Side::Client, lpd_command(0x02, std::to_string(control.size()) + " cfA001" + client.name), pause);
  t = say(s, t, Side::Server, Bytes{0}, pause);
  Bytes control_file = text_bytes(control);
  // This zero byte marks the end of the file and is not part of the announced count, which was
  // taken from the text alone. The data file ends the same way.
  control_file.push_back(0);
  t = say(s, t, Side::Client, control_file, pause);
  t = say(s, t, Side::Server, Bytes{0}, pause);
  t = say(s, t, Side::Client, lpd_command(0x03, std::to_string(size) + " dfA001" + client.name), pause);
  t = say(s, t, Side::Server, Bytes{0}, pause);
  // The literal is split because \x1BE would be read as one longer hex escape.
  Bytes job = text_bytes("\x1B" "E\x1B&l0O");  // PCL: reset, portrait
  // The prefix takes 7 bytes and the filler is asked for the rest, to match the size already
  // announced: 24576 leaves 24569. The subtraction is unsigned, so size must be at least 7.
  put_text(job, filler_text(o.prng, size - job.size()));
  job.push_back(0);
  t = say(s, t, Side::Client, job, pause);
  t = say(s, t, Side::Server, Bytes{0}, ms(40));
  // Here the client closes, once the last zero byte has accepted the job.
  return s.close(Side::Client, t + ms(1));
}

}  // namespace samples::office
