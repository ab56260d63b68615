// The station tables MAC_Addr, IPX_Addr and IP_Addr: frames and bytes per sending station.
#include <string_view>

#include "session/program_frame.h"
#include "stats/stats.h"
#include "stats/status_message.h"
#include "stats/storage.h"

namespace kv::stats {
namespace {

enum class StationTable { Mac, Ipx, Ip };

struct StationTexts {
  std::string_view search, found, notFound, old, initNew;
};

constexpr StationTexts kMacTexts{"LookUp(MAC_Addr): search MAC <", "LookUp(MAC_Addr): MAC found <",
                                 "LookUp(MAC_Addr): MAC not found <", "LookUp(MAC_Addr): old MAC <",
                                 "LookUp(MAC_Addr): init new MAC <"};
constexpr StationTexts kIpxTexts{"LookUp(IPX_Addr): search IPX <", "LookUp(IPX_Addr): IPX found <",
                                 "LookUp(IPX_Addr): IPX not found <", "LookUp(IPX_Addr): old IPX <",
                                 "LookUp(IPX_Addr): init new IPX <"};
constexpr StationTexts kIpTexts{"LookUp(IP_Addr): search IP <", "LookUp(IP_Addr): IP found <",
                                "LookUp(IP_Addr): IP not found <", "LookUp(IP_Addr): old IP <",
                                "LookUp(IP_Addr): init new IP <"};

constexpr long long kGiga = 1000000000LL;

// The key of a station: MAC address or IPX node in `address`, IPX network or IP address in `network`.
struct StationKey {
  Mac address{};
  Ip4 network{};
};

std::uint64_t KeyHash(const StationKey& k) {
  std::uint64_t a = 0, n = 0;
  for (std::uint8_t b : k.address) a = a << 8 | b;
  for (std::uint8_t b : k.network) n = n << 8 | b;
  return Mix(a ^ Mix(n + 0x9E3779B97F4A7C15ULL));
}

void Credit(StationEntry& e, std::int64_t bytes) {
  e.FramesTx += 1;
  e.BytesTx += bytes;
  if (e.BytesTx > kGiga) {
    e.GigaBytesTx += 1;
    e.BytesTx -= kGiga;
  }
}

// The key's text in the messages, in up to three parts (IPX: network, ":", node).
struct KeyText {
  std::string_view a{}, b{}, c{};
};

void StationLookUp(Program& p, StationTable which, const StationKey& key, const KeyText& keyText) {
  Tables& t = p.tables;
  auto& table = which == StationTable::Mac ? t.MAC_Addr : (which == StationTable::Ipx ? t.IPX_Addr : t.IP_Addr);
  auto& index =
      which == StationTable::Mac ? t.MAC_AddrIndex : (which == StationTable::Ipx ? t.IPX_AddrIndex : t.IP_AddrIndex);
  const StationTexts& m = which == StationTable::Mac ? kMacTexts : (which == StationTable::Ipx ? kIpxTexts : kIpTexts);
  auto message = [&](std::string_view text) { StatusMessage(p, {text, keyText.a, keyText.b, keyText.c, ">"}); };

  const std::uint64_t hash = KeyHash(key);
  const int* found = nullptr;
  if (table.TableCount() > 0) {
    message(m.search);
    found = index.Find(hash, [&](int number) {
      const StationEntry& e = table[number];
      return e.Address == key.address && e.Network == key.network;
    });
    if (which == StationTable::Mac) PollEscape(p);
  }
  message(found ? m.found : m.notFound);
  if (found) {
    message(m.old);
    Credit(table[*found], p.frame.FrameLength);
    return;
  }
  if (which == StationTable::Mac)
    Ptr_ADDR_MAC_(p, '+');
  else if (which == StationTable::Ipx)
    Ptr_ADDR_IPX_(p, '+');
  else
    Ptr_ADDR_IP_(p, '+');
  if (!t.AllocOk) return;
  message(m.initNew);
  const int number = table.TableCount();
  StationEntry& e = table[number];
  e.Address = key.address;
  e.Network = key.network;
  e.FramesTx = 1;
  e.BytesTx = p.frame.FrameLength;
  e.GigaBytesTx = 0;
  index.Insert(hash, number);
}

}  // namespace

void LookUpMacAddr(Program& p) {
  const DecodedFrame& d = p.decoded;
  StationLookUp(p, StationTable::Mac, {d.MAC_Source, {}}, {d.MAC_SourceText});
}

void LookUpIpxAddr(Program& p) {
  const DecodedFrame& d = p.decoded;
  if (d.IPX_Flag != "ON") return;
  StationLookUp(p, StationTable::Ipx, {d.IPX_SourceNode, d.IPX_SourceNet},
                {d.IPX_SourceNetText, ":", d.IPX_SourceNodeText});
}

// An ARP frame credits the ARP sender's IP address.
void LookUpIpAddr(Program& p) {
  const DecodedFrame& d = p.decoded;
  if (d.IP_Flag == "ON")
    StationLookUp(p, StationTable::Ip, {{}, d.IP_Source}, {d.IP_SourceText});
  else if (d.ARP_Flag == "ON")
    StationLookUp(p, StationTable::Ip, {{}, d.ARP_SenderIp}, {d.ARP_SenderIpText});
}

}  // namespace kv::stats
