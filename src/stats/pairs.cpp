// The conversation pair tables MAC_2P, IPX_2P and IP__2P: frames and bytes in both directions.
#include <string>
#include <string_view>

#include "core/address_text.h"
#include "stats/stats.h"
#include "stats/storage.h"
#include "stats/table_keys.h"

namespace kv::stats {
namespace {

enum class PairTable { Mac, Ipx, Ip };

struct PairTexts {
  std::string_view search, found, notFound, use0, use1, initNew, error0, error1;
  bool useBeforeFound;  // MAC_2P writes "use pair" before "pair found"
};

constexpr PairTexts kMacTexts{"LookUp(MAC_2P): search pair <",
                              "LookUp(MAC_2P): pair found <",
                              "LookUp(MAC_2P): pair not found <",
                              "LookUp(MAC_2P): use pair (rev=0) <",
                              "LookUp(MAC_2P): use pair (rev=1) <",
                              "LookUp(MAC_2P): init new pair <",
                              "MAC_2P Table Error (rev=0)",
                              "MAC_2P Table Error (rev=1)",
                              true};
constexpr PairTexts kIpxTexts{"LookUp(IPX_2P): search pair <",
                              "LookUp(IPX__2P): pair found <",
                              "LookUp(IPX__2P): pair not found <",
                              "LookUp(IPX_2P): use pair (rev=0) <",
                              "LookUp(IPX_2P): use pair (rev=1) <",
                              "LookUp(IPX_2P): init new pair <",
                              "IPX_2P Table Error (rev=0)",
                              "IPX_2P Table Error (rev=1)",
                              false};
constexpr PairTexts kIpTexts{"LookUp(IP__2P): search pair <",
                             "LookUp(IP__2P): pair found <",
                             "LookUp(IP__2P): pair not found <",
                             "LookUp(IP__2P): use pair (rev=0) <",
                             "LookUp(IP__2P): use pair (rev=1) <",
                             "LookUp(IP__2P): init new pair <",
                             "IP__2P Table Error (rev=0)",
                             "IP__2P Table Error (rev=1)",
                             false};

// D and S are the frame's destination and source; dText and sText are what the messages show.
// One pair table with its index, its messages and its storage operation.
struct PairSet {
  Table<PairEntry>& table;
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

void PairLookUp(Tables& t, const FrameRecord& f, TableObserver& o, PairTable which, const PairSide& D,
                const PairSide& S, std::string_view dText, std::string_view sText) {
  const PairSet set = Select(t, which);
  auto& table = set.table;
  auto& index = set.index;
  const PairTexts& m = set.m;
  // Asked once: only a wait changes who watches, and none comes before the entry is made.
  bool watching = o.Watching();
  auto message = [&](std::string_view text) {
    if (watching) StatusMessage(o, {text, dText, "> <", sText, ">"});
  };

  // The pair is the first entry with B = S and A = D (rev=0) or B = D and A = S (rev=1); each
  // of the two orders is held by at most one entry, and when an entry holds both (S = D) rev=1
  // decides.
  const std::uint64_t hash = PairHash(D, S);
  int number = 0;
  PairEntry* found = nullptr;
  bool rev = false;
  if (!table.entries.empty()) {
    message(m.search);
    int forward = 0, reverse = 0;
    PairEntry *forwardEntry = nullptr, *reverseEntry = nullptr;
    index.ForEach(hash, [&](int n) {
      PairEntry& e = table[n];
      if (e.B == S && e.A == D) {
        forward = n;
        forwardEntry = &e;
      }
      if (e.B == D && e.A == S) {
        reverse = n;
        reverseEntry = &e;
      }
    });
    if (reverse != 0 && (forward == 0 || reverse <= forward)) {
      number = reverse;
      found = reverseEntry;
      rev = true;
    } else {
      number = forward;
      found = forwardEntry;
    }
  }

  if (number != 0) {
    PairEntry& e = *found;
    if (!m.useBeforeFound) message(m.found);
    message(rev ? m.use1 : m.use0);
    const bool holds = rev ? e.A == S && e.B == D : e.A == D && e.B == S;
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
  watching = o.Watching();
  message(m.initNew);
  number = table.TableCount();
  PairEntry& e = table[number];
  e.A = D;
  e.B = S;
  e.FramesAtoB = 0;
  e.FramesBtoA = 1;
  e.BytesAtoB = 0;
  e.BytesBtoA = f.FrameLength;
  index.Insert(hash, number);  // the hash of A = D and B = S
}

}  // namespace

void LookUpMac2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  const PairKey k = MacPairKey(d);
  PairLookUp(t, f, o, PairTable::Mac, k.D, k.S, d.MAC_DestinText, d.MAC_SourceText);
}

void LookUpIpx2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (!IsOn(d.IPX_Flag)) return;
  const PairKey k = IpxPairKey(d);
  PairLookUp(t, f, o, PairTable::Ipx, k.D, k.S, d.IPX_DestinNetText, d.IPX_SourceNetText);
}

void LookUpIp2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (!IsOn(d.IP_Flag)) return;
  const PairKey k = IpPairKey(d);
  PairLookUp(t, f, o, PairTable::Ip, k.D, k.S, d.IP_DestinText, d.IP_SourceText);
}

void AssignPairKeyText(MacText17& out, const PairSide& side) {
  switch (side.Form) {
    case PairForm::Unset: out = "?"; return;
    case PairForm::Blank: out.clear(); return;
    case PairForm::Mac: AssignMacText(out, side.Node); return;
    case PairForm::Ipx: {
      NetText8 net;
      AssignNetText(net, side.Network);
      out = net.view();
      return;
    }
    case PairForm::Ip: {
      IpText15 ip;
      AssignIpText(ip, side.Network);
      out = ip.view();
      return;
    }
  }
}

void AssignPairNodeText(MacText17& out, const PairSide& side) {
  if (side.Form == PairForm::Ipx)
    AssignMacText(out, side.Node);
  else
    out = "?";
}

std::string PairKeyText(const PairSide& side) {
  MacText17 text;
  AssignPairKeyText(text, side);
  return std::string(text.view());
}

std::string PairNodeText(const PairSide& side) {
  MacText17 text;
  AssignPairNodeText(text, side);
  return std::string(text.view());
}

}  // namespace kv::stats
