// The table steps of the frame loop, the end-of-run release and the ranking by bytes sent.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/frame_record.h"
#include "core/probe.h"
#include "decode/decoded_frame.h"
#include "stats/table_observer.h"
#include "stats/tables.h"

namespace kv::stats {

// The steps of the frames that hold their layer: IPX, IP or an ARP binding (IP_Addr), IP, IPv6, ARP.
void IpxAddrStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o);
void Ipx2PStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o);
void IpAddrStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o);
void Ip2PStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o);
void Ip6AddrStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o);
void Ip62PStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o);
void ArpTablStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o, DuplicateSink& sink);

// The steps in the frame loop's order: MAC_Addr, MAC_2P, IPX_Addr, IPX_2P, IP_Addr, IP__2P, IP6_Addr,
// IP6_2P, ARP_Tabl. Each one whose layer the frame may lack tests it here, so that such a frame
// costs a test and not a call.
void LookUpMacAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o);
void LookUpMac2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o);
inline void LookUpIpxAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.frame.IPX_Flag)) IpxAddrStep(t, f, d, o);
}
inline void LookUpIpx2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.frame.IPX_Flag)) Ipx2PStep(t, f, d, o);
}
inline void LookUpIpAddr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.frame.IP_Flag) || IsOn(d.frame.ARP_TableFlag)) IpAddrStep(t, f, d, o);
}
inline void LookUpIp2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.frame.IP_Flag)) Ip2PStep(t, f, d, o);
}
// IPv6 frames: the source station, and the pair of destination and source.
inline void LookUpIp6Addr(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.frame.IP6_Flag)) Ip6AddrStep(t, f, d, o);
}
inline void LookUpIp62P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.frame.IP6_Flag)) Ip62PStep(t, f, d, o);
}
// Duplicate address events go to the observer (status, marks, alarm) and to the sink (records).
inline void LookUpArpTabl(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o,
                          DuplicateSink& sink) {
  if (IsOn(d.frame.ARP_Flag)) ArpTablStep(t, f, d, o, sink);
}
// Empties the nine tables (end of a run).
void ReleaseAllTables(Tables& t);
// Ranks a station table (1 MAC_Addr, 2 IP_Addr, 3 IPX_Addr, 4 IP6_Addr) into RankIndex: most bytes sent
// first, equal totals in ascending entry number.
void SortByBytes(Tables& t, int kind, Probe& probe);
// The same for the first `places` places only (RankCount is at most places): the top talkers.
void RankPlaces(Tables& t, int kind, int places, Probe& probe);
// The texts a pair side stands for: the key (MAC address, IPX network or IP address; empty for a
// MAC address the slice did not hold, "?" for a new entry) and the IPX node ("?" for the others).
std::string PairKeyText(const PairSide& side);
std::string PairNodeText(const PairSide& side);
// The same texts written into an inline text (every one of them fits 17 characters).
void AssignPairKeyText(MacText17& out, const PairSide& side);
void AssignPairNodeText(MacText17& out, const PairSide& side);

// The text form of an address held in a table entry: kind "MAC" (6), "IP" (4), "IPX" (4: network,
// 6: node), "IP6" (16) or "ARP" (4: IP address, 6: hardware address). Any other pair, or an entry number
// outside the table, gives an empty text.
std::string AddressText(const Tables& t, std::string_view kind, int length, int entryNumber);
// True when the ARP_Tabl entry's IP address is above ARP_SenderIp (octets in order, unsigned);
// equal addresses, and an entry number outside the table, give false.
bool IpAbove(const Tables& t, const DecodedFrame& d, int arpEntryNumber);

// Seconds from the first place to the last when both have times; false otherwise.
bool SeenSeconds(const Sighting& s, std::int64_t& nanoseconds);
// Bits per second over the time from first to last seen, when both have times and it is longer
// than 0; false otherwise.
bool SeenRate(const Sighting& s, std::int64_t bytes, double& bitsPerSecond);

// A status text put together from parts, in a colour of the screen's palette.
void StatusMessage(Probe& probe, std::initializer_list<std::string_view> parts, int colour = 11);

}  // namespace kv::stats
