// NetBIOS Frames conversations and the core SMB read they carry.
#include "netbios_session.h"

#include <vector>

namespace samples {

namespace {
constexpr std::uint8_t kSmbRead = 0x0A;
constexpr std::uint16_t kSmbTree = 0x0801;
constexpr std::uint16_t kSmbProcess = 0x2F1A;
constexpr std::uint16_t kSmbUser = 0x0001;

// The fixed header comes to 32 bytes; after it stand the word count, the words, the byte count and
// the data. Empty data still writes a zero byte count.
Bytes smb(std::uint8_t command, bool reply, std::uint16_t mid, const std::vector<std::uint16_t>& words,
          const Bytes& data) {
  Bytes out{0xFF, 'S', 'M', 'B', command};
  put32(out, 0);                          // status: success
  put8(out, reply ? 0x98 : 0x18);         // reply bit, canonical and case-insensitive names
  put16le(out, 0x0000);                   // flags2: plain core dialect
  put_zeros(out, 12);                     // process id high, signature, reserved
  put16le(out, kSmbTree);
  put16le(out, kSmbProcess);
  put16le(out, kSmbUser);
  put16le(out, mid);
  put8(out, static_cast<std::uint8_t>(words.size()));
  for (std::uint16_t w : words) put16le(out, w);
  put16le(out, static_cast<std::uint16_t>(data.size()));
  put(out, data);
  return out;
}
}  // namespace

NetBiosSession::NetBiosSession(Capture& capture, NetBiosStation& caller, NetBiosStation& called,
                               std::vector<Link> recognized, std::uint16_t correlator_seed)
    : capture_(capture),
      caller_(caller),
      called_(called),
      recognized_(std::move(recognized)),
      llc_(capture, caller.llc, called.llc),
      correlator_(correlator_seed) {}

// Must run before connect, as it picks both session numbers (1 to 30) and leaves the correlator
// where connect expects it. With a seed of 100 the caller gets session 11 and sends query 100; the
// called station gets session 18 and answers 100 with its own 101.
Micros NetBiosSession::find(Micros t) {
  caller_session_ = static_cast<std::uint8_t>(1 + correlator_ % 30);
  const std::uint16_t query_correlator = correlator_++;
  capture_.add(t, frame_llc(caller_.group, llc_ui(kSapNetBios, kSapNetBios,
                                                  netbios_name_frame(kNbNameQuery, 0, caller_session_, 0,
                                                                     query_correlator, called_.name, caller_.name))));
  t += called_.llc.turnaround;
  called_session_ = static_cast<std::uint8_t>(1 + (correlator_ * 7) % 30);
  const Bytes recognized = llc_ui(kSapNetBios, kSapNetBios,
                                  netbios_name_frame(kNbNameRecognized, 0, called_session_, query_correlator,
                                                     correlator_++, caller_.name, called_.name));
  Micros last = t;
  for (const Link& route : recognized_) {
    capture_.add(last, frame_llc(route, recognized));
    last += 1500;  // a copy over a longer or slower route comes in a little later
  }
  // The time of the first copy is returned, not of the last: with three routes the copies come at
  // t, t + 1500 and t + 3000, and the conversation goes on from t.
  return t;
}

Micros NetBiosSession::connect(Micros t) {
  t = llc_.open(t) + caller_.llc.turnaround;
  // Version 2.0, largest frame code 3; 1478 bytes of data per frame.
  const std::uint16_t initialize = correlator_++;
  // correlator_ - 2 is the number the name-recognized frame gave out, so nothing may draw a
  // correlator between find and connect. In the example from find, this frame echoes 101 and
  // offers 102, which the confirm echoes in turn.
  t = llc_.send(Side::Client, t,
                netbios_session_frame(kNbSessionInitialize, 0x86, 1478, static_cast<std::uint16_t>(correlator_ - 2),
                                      initialize, called_session_, caller_session_),
                false) +
      called_.llc.turnaround;
  t = llc_.send(Side::Server, t,
                netbios_session_frame(kNbSessionConfirm, 0x81, 1478, initialize, 0, caller_session_, called_session_),
                false) +
      caller_.llc.turnaround;
  return llc_.receive_ready(Side::Client, t, true);
}

// Request and response each offer a fresh correlator, and the frame that answers echoes it:
// request 103, response 103 and 104, acknowledgement 104. Only the response waits for server_work
// on top of the turnaround.
Micros NetBiosSession::exchange(Micros t, const Bytes& request, const Bytes& response, Micros server_work) {
  const std::uint16_t asked = correlator_++;
  // The request allows the answer to carry its acknowledgement; the caller acknowledges the answer.
  t = llc_.send(Side::Client, t,
                netbios_session_frame(kNbDataOnlyLast, 0x04, 0, 0, asked, called_session_, caller_session_, request),
                false);
  t += called_.llc.turnaround + server_work;
  const std::uint16_t answered = correlator_++;
  t = llc_.send(Side::Server, t,
                netbios_session_frame(kNbDataOnlyLast, 0x08, 0, asked, answered, caller_session_, called_session_,
                                      response),
                false);
  t += caller_.llc.turnaround;
  t = llc_.send(Side::Client, t,
                netbios_session_frame(kNbDataAck, 0, 0, answered, 0, called_session_, caller_session_), false);
  return llc_.receive_ready(Side::Server, t + called_.llc.turnaround, true);
}

Micros NetBiosSession::smb_read(Micros t, Prng& prng, std::uint16_t file, std::uint32_t offset, std::uint16_t count) {
  const std::uint16_t mid = smb_mid_++;
  // Request and reply share mid. The 32-bit offset is sent as two words, low half first:
  // 0x00012000 becomes 0x2000, 0x0001.
  const Bytes request =
      smb(kSmbRead, false, mid,
          {file, count, static_cast<std::uint16_t>(offset), static_cast<std::uint16_t>(offset >> 16), count}, {});
  // The byte count that smb writes covers this format byte and the 2-byte length too, so a read of
  // 512 has 515.
  Bytes data{0x01};  // buffer format: data block
  put16le(data, count);
  for (std::uint16_t i = 0; i < count; ++i) data.push_back(static_cast<std::uint8_t>('A' + prng.below(26)));
  const Bytes response = smb(kSmbRead, true, mid, {count, 0, 0, 0, 0}, data);
  return exchange(t, request, response, prng.range(300, 3000));
}

Micros NetBiosSession::alive(Micros t) {
  // Session numbers and correlators are all zero here, so correlator_ does not move and the
  // numbering of the exchanges around it is undisturbed.
  t = llc_.send(Side::Client, t, netbios_session_frame(kNbSessionAlive, 0, 0, 0, 0, 0, 0), false);
  return llc_.receive_ready(Side::Server, t + called_.llc.turnaround, true);
}

// The session ends before the link under it: the last NetBIOS frame is acknowledged first, and
// then LLC closes.
Micros NetBiosSession::end(Micros t) {
  t = llc_.send(Side::Client, t,
                netbios_session_frame(kNbSessionEnd, 0, 0x0000, 0, 0, called_session_, caller_session_), false);
  t = llc_.receive_ready(Side::Server, t + called_.llc.turnaround, true);
  return llc_.close(Side::Client, t + caller_.llc.turnaround);
}

// The same query goes out twice, 500 ms apart, under one correlator, and no reply is added. The
// result is t + 1000 ms, half a second after the last copy.
Micros netbios_add_name(Capture& capture, Micros t, const NetBiosStation& station, std::uint16_t correlator) {
  for (int i = 0; i < 2; ++i) {
    capture.add(t, frame_llc(station.group, llc_ui(kSapNetBios, kSapNetBios,
                                                   netbios_name_frame(kNbAddNameQuery, 0, 0, 0, correlator,
                                                                      NetBiosName{}, station.name))));
    t += ms(500);
  }
  return t;
}

// A datagram needs no session and gets no acknowledgement. No time is returned, so the caller must
// move its own clock on.
void netbios_datagram(Capture& capture, Micros t, const NetBiosStation& from, const NetBiosName& to, const Bytes& data) {
  capture.add(t, frame_llc(from.group, llc_ui(kSapNetBios, kSapNetBios,
                                              netbios_name_frame(kNbDatagram, 0, 0, 0, 0, to, from.name, data))));
}

}  // namespace samples
