// The conversation pair tables MAC_2P, IPX_2P and IP__2P: frames and bytes in both directions.
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "stats/stats.h"
#include "stats/storage.h"

namespace kv::stats {
namespace {

enum class PairTable { Mac, Ipx, Ip };

struct PairTexts {
  std::string_view search, found, notFound, use0, use1, initNew, error0, error1;
  bool useBeforeFound;  // MAC_2P writes "use pair" before "pair found"
  std::size_t keyLength, nodeLength;
};

constexpr PairTexts kMacTexts{"LookUp(MAC_2P): search pair <",
                              "LookUp(MAC_2P): pair found <",
                              "LookUp(MAC_2P): pair not found <",
                              "LookUp(MAC_2P): use pair (rev=0) <",
                              "LookUp(MAC_2P): use pair (rev=1) <",
                              "LookUp(MAC_2P): init new pair <",
                              "MAC_2P Table Error (rev=0)",
                              "MAC_2P Table Error (rev=1)",
                              true,
                              20,
                              0};
constexpr PairTexts kIpxTexts{"LookUp(IPX_2P): search pair <",
                              "LookUp(IPX__2P): pair found <",
                              "LookUp(IPX__2P): pair not found <",
                              "LookUp(IPX_2P): use pair (rev=0) <",
                              "LookUp(IPX_2P): use pair (rev=1) <",
                              "LookUp(IPX_2P): init new pair <",
                              "IPX_2P Table Error (rev=0)",
                              "IPX_2P Table Error (rev=1)",
                              false,
                              16,
                              32};
constexpr PairTexts kIpTexts{"LookUp(IP__2P): search pair <",
                             "LookUp(IP__2P): pair found <",
                             "LookUp(IP__2P): pair not found <",
                             "LookUp(IP__2P): use pair (rev=0) <",
                             "LookUp(IP__2P): use pair (rev=1) <",
                             "LookUp(IP__2P): init new pair <",
                             "IP__2P Table Error (rev=0)",
                             "IP__2P Table Error (rev=1)",
                             false,
                             16,
                             0};

// One side of a pair as a text: the address text, and for IPX the network and then the node.
struct Side {
  std::string_view net, node;
};

// a1 a2 and b1 b2 are the same text when each pair is read as one.
bool SameText(std::string_view a1, std::string_view a2, std::string_view b1, std::string_view b2) {
  if (a1.size() + a2.size() != b1.size() + b2.size()) return false;
  if (a1.size() > b1.size()) {
    std::swap(a1, b1);
    std::swap(a2, b2);
  }
  const std::size_t k = b1.size() - a1.size();
  return b1.substr(0, a1.size()) == a1 && a2.substr(0, k) == b1.substr(a1.size()) && a2.substr(k) == b2;
}

// A side is found by its joined text (see SameText), so it is hashed joined.
std::uint64_t SideHash(std::uint64_t start, const Side& side) {
  std::array<char, 128> joined;
  if (side.net.size() + side.node.size() > joined.size()) return HashText(HashText(start, side.net), side.node);
  std::copy(side.net.begin(), side.net.end(), joined.begin());
  std::copy(side.node.begin(), side.node.end(), joined.begin() + static_cast<std::ptrdiff_t>(side.net.size()));
  return HashText(start, {joined.data(), side.net.size() + side.node.size()});
}

std::uint64_t PairHash(const Side& a, const Side& b) { return Mix(SideHash(Mix(SideHash(kHashStart, a)), b)); }

std::string_view Prefix(std::string_view text, std::size_t n) { return text.substr(0, std::min(text.size(), n)); }

// D and S are the frame's destination and source; dText and sText are what the messages show.
// One pair table with its index, its messages and its storage operation.
struct PairSet {
  Table<PairEntry, 1024>& table;
  HashIndex<int>& index;
  const PairTexts& m;
  void (*obtain)(Tables&, char, TableObserver&);
};

PairSet Select(Tables& t, PairTable which) {
  switch (which) {
    case PairTable::Mac: return {t.MAC_2P, t.MAC_2PIndex, kMacTexts, Ptr_MAC_2P_};
    case PairTable::Ipx: return {t.IPX_2P, t.IPX_2PIndex, kIpxTexts, Ptr_IP__2PX_};
    case PairTable::Ip: break;
  }
  return {t.IP__2P, t.IP__2PIndex, kIpTexts, Ptr_IP__2P_};
}

void PairLookUp(Tables& t, const FrameRecord& f, TableObserver& o, PairTable which, const Side& D, const Side& S,
                std::string_view dText, std::string_view sText) {
  const PairSet set = Select(t, which);
  auto& table = set.table;
  auto& index = set.index;
  const PairTexts& m = set.m;
  const bool ipx = which == PairTable::Ipx;
  auto message = [&](std::string_view text) { PassingMessage(o, {text, dText, "> <", sText, ">"}); };
  auto sideA = [&](const PairEntry& e) { return Side{e.KeyA, ipx ? std::string_view(e.NodeA) : std::string_view()}; };
  auto sideB = [&](const PairEntry& e) { return Side{e.KeyB, ipx ? std::string_view(e.NodeB) : std::string_view()}; };
  auto is = [](const Side& have, const Side& want) { return SameText(have.net, have.node, want.net, want.node); };

  // The pair is the first entry with KeyB = S and KeyA = D (rev=0) or KeyB = D and KeyA = S
  // (rev=1); each of the two orders is held by at most one entry, and when an entry holds
  // both (S = D) rev=1 decides.
  int number = 0;
  bool rev = false;
  if (table.TableCount() > 0) {
    message(m.search);
    const int* forward =
        index.Find(PairHash(D, S), [&](int n) { return is(sideB(table[n]), S) && is(sideA(table[n]), D); });
    const int* reverse =
        index.Find(PairHash(S, D), [&](int n) { return is(sideB(table[n]), D) && is(sideA(table[n]), S); });
    if (reverse && (!forward || *reverse <= *forward)) {
      number = *reverse;
      rev = true;
    } else if (forward) {
      number = *forward;
    }
  }

  if (number != 0) {
    PairEntry& e = table[number];
    if (!m.useBeforeFound) message(m.found);
    message(rev ? m.use1 : m.use0);
    const bool holds = rev ? is(sideA(e), S) && is(sideB(e), D) : is(sideA(e), D) && is(sideB(e), S);
    if (!holds) {
      o.TableError(rev ? m.error1 : m.error0);
      return;
    }
    if (m.useBeforeFound) message(m.found);
    if (rev) {
      e.FramesAtoB += 1;
      e.BytesAtoB += f.FrameLength;
    } else {
      e.FramesBtoA += 1;
      e.BytesBtoA += f.FrameLength;
    }
    return;
  }

  message(m.notFound);
  set.obtain(t, '+', o);
  if (!t.AllocOk) return;
  message(m.initNew);
  number = table.TableCount();
  PairEntry& e = table[number];
  e.KeyA = Prefix(D.net, m.keyLength);
  e.KeyB = Prefix(S.net, m.keyLength);
  if (ipx) {
    e.NodeA = Prefix(D.node, m.nodeLength);
    e.NodeB = Prefix(S.node, m.nodeLength);
  }
  e.FramesAtoB = 0;
  e.FramesBtoA = 1;
  e.BytesAtoB = 0;
  e.BytesBtoA = f.FrameLength;
  index.Insert(PairHash(sideA(e), sideB(e)), number);
}

}  // namespace

void LookUpMac2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  PairLookUp(t, f, o, PairTable::Mac, {d.MAC_DestinText, {}}, {d.MAC_SourceText, {}}, d.MAC_DestinText, d.MAC_SourceText);
}

void LookUpIpx2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (!IsOn(d.IPX_Flag)) return;
  PairLookUp(t, f, o, PairTable::Ipx, {d.IPX_DestinNetText, d.IPX_DestinNodeText},
             {d.IPX_SourceNetText, d.IPX_SourceNodeText}, d.IPX_DestinNetText, d.IPX_SourceNetText);
}

void LookUpIp2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (!IsOn(d.IP_Flag)) return;
  PairLookUp(t, f, o, PairTable::Ip, {d.IP_DestinText, {}}, {d.IP_SourceText, {}}, d.IP_DestinText, d.IP_SourceText);
}

}  // namespace kv::stats
