// NetBIOS Frames conversations over LLC: finding a name, a session carrying core SMB reads, and the
// name registrations and datagrams that stations broadcast.
#pragma once

#include <cstdint>
#include <vector>

#include "capture.h"
#include "link_frames.h"
#include "llc_frames.h"
#include "prng.h"
#include "sessions.h"

namespace samples {

struct NetBiosStation {
  NetBiosName name;
  LlcPeer llc;  // its end of a session: the link of its directed frames and SAP 0xF0
  Link group;   // where its name queries and datagrams go
};

class NetBiosSession {
 public:
  // `recognized` are the links over which copies of the called station's NAME_RECOGNIZED reach the
  // caller: one on a plain LAN, one per route when it is sent as an all-routes explorer.
  NetBiosSession(Capture& capture, NetBiosStation& caller, NetBiosStation& called, std::vector<Link> recognized,
                 std::uint16_t correlator_seed);

  Micros find(Micros t);     // NAME_QUERY to the group address, NAME_RECOGNIZED back
  Micros connect(Micros t);  // the LLC connection, SESSION_INITIALIZE and SESSION_CONFIRM
  Micros smb_read(Micros t, Prng& prng, std::uint16_t file, std::uint32_t offset, std::uint16_t count);
  Micros alive(Micros t);
  Micros end(Micros t);

 private:
  Micros exchange(Micros t, const Bytes& request, const Bytes& response, Micros server_work);

  Capture& capture_;
  NetBiosStation& caller_;
  NetBiosStation& called_;
  std::vector<Link> recognized_;
  LlcConnection llc_;
  std::uint16_t correlator_;
  std::uint8_t caller_session_ = 0;
  std::uint8_t called_session_ = 0;
  std::uint16_t smb_mid_ = 1;
};

// ADD_NAME_QUERY, sent twice, as a station does when it registers its name.
Micros netbios_add_name(Capture& capture, Micros t, const NetBiosStation& station, std::uint16_t correlator);
// A datagram to a group name (a browser announcement, say).
void netbios_datagram(Capture& capture, Micros t, const NetBiosStation& from, const NetBiosName& to, const Bytes& data);

}  // namespace samples
