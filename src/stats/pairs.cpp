// The conversation pair tables MAC_2P, IPX_2P and IP__2P: frames and bytes in both directions.
#include <string>
#include <string_view>

#include "core/address_text.h"
#include "stats/stats.h"
#include "stats/sighting.h"
#include "stats/storage.h"
#include "stats/table_keys.h"

namespace kv::stats {
namespace {

struct PairTexts {
  std::string_view search, found, notFound, use0, use1, initNew;
  bool useBeforeFound;  // MAC_2P writes "use pair" before "pair found"
};

constexpr PairTexts kMacTexts{"LookUp(MAC_2P): search pair <",
                              "LookUp(MAC_2P): pair found <",
                              "LookUp(MAC_2P): pair not found <",
                              "LookUp(MAC_2P): use pair (rev=0) <",
                              "LookUp(MAC_2P): use pair (rev=1) <",
                              "LookUp(MAC_2P): init new pair <",
                              true};
constexpr PairTexts kIpxTexts{"LookUp(IPX_2P): search pair <",
                              "LookUp(IPX__2P): pair found <",
                              "LookUp(IPX__2P): pair not found <",
                              "LookUp(IPX_2P): use pair (rev=0) <",
                              "LookUp(IPX_2P): use pair (rev=1) <",
                              "LookUp(IPX_2P): init new pair <",
                              false};
constexpr PairTexts kIpTexts{"LookUp(IP__2P): search pair <",
                             "LookUp(IP__2P): pair found <",
                             "LookUp(IP__2P): pair not found <",
                             "LookUp(IP__2P): use pair (rev=0) <",
                             "LookUp(IP__2P): use pair (rev=1) <",
                             "LookUp(IP__2P): init new pair <",
                             false};

// One pair table with its index, its messages and its storage operation's name.
struct PairSet {
  Table<PairEntry>& table;
  HashIndex<std::uint32_t>& index;
  const PairTexts& m;
  std::string_view storage;
};

// The texts of the frame's destination and source in the messages.
struct PairText {
  std::string_view d, s;
};

void Tell(Probe& o, std::string_view text, const PairText& key) { StatusMessage(o, {text, key.d, "> <", key.s, ">"}); }

// The look-up of the frame's pair `k`: found, the frame is counted in its direction; otherwise a
// new entry is made. The messages tell each stage when someone watches; keyText() gives the
// sides' texts for them, and is asked only then.
//
// The pair is the entry with B = S and A = D (rev=0) or B = D and A = S (rev=1); rev=1 decides
// when it holds both (S = D). A frame finds the entry that the first frame of its pair made, in
// either direction, so no other entry holds the pair and the first one found is it.
template <PairParts parts, typename KeyTextOf>
void PairLookUp(Tables& t, const FrameRecord& f, const DecodedFrame& decoded, TableObserver& o, const PairSet& set,
                const PairKey& k, KeyTextOf keyText) {
  const PairTexts& m = set.m;
  const std::uint64_t hash = PairHash(k);  // the same for both directions
  // Asked once: only a wait changes who watches, and none comes before the entry is made.
  const bool watching = o.Watching();
  if (!set.table.entries.empty()) {
    if (watching) Tell(o, m.search, keyText());
    bool rev = false;
    // The sides compared as words, both directions at once: a frame goes either way about as
    // often, so a comparison that stops at the first differing side is guessed wrong half the
    // time (9 % of a whole run on the office mix).
    const SideKey d = SideKeyOf<parts>(k.D), s = SideKeyOf<parts>(k.S);
    const std::uint32_t* found = set.index.Find(hash, [&](std::uint32_t number) {
      const PairEntry& e = set.table[static_cast<int>(number)];
      const SideKey a = SideKeyOf<parts>(e.A), b = SideKeyOf<parts>(e.B);
      rev = ((b.head ^ d.head) | (b.tail ^ d.tail) | (a.head ^ s.head) | (a.tail ^ s.tail)) == 0;
      return rev || ((b.head ^ s.head) | (b.tail ^ s.tail) | (a.head ^ d.head) | (a.tail ^ d.tail)) == 0;
    });
    if (found) {
      if (watching) {
        if (!m.useBeforeFound) Tell(o, m.found, keyText());
        Tell(o, rev ? m.use1 : m.use0, keyText());
        if (m.useBeforeFound) Tell(o, m.found, keyText());
      }
      CountPairFrame(set.table[static_cast<int>(*found)], rev, f.FrameLength);
      SeenNow(set.table[static_cast<int>(*found)].Where, t.Here, decoded);
      return;
    }
  }
  if (watching) Tell(o, m.notFound, keyText());
  PairEntry* e = NewEntry(t, set.table, set.storage, o);
  if (!e) return;
  if (o.Watching()) Tell(o, m.initNew, keyText());
  e->A = k.D;  // the destination and the source of the pair's first frame
  e->B = k.S;
  e->FramesAtoB = 0;
  e->FramesBtoA = 1;
  e->BytesAtoB = 0;
  e->BytesBtoA = f.FrameLength;
  StartSighting(e->Where, t.Here, decoded);
  set.index.Insert(hash, static_cast<std::uint32_t>(set.table.TableCount()));  // e's number
}

}  // namespace

void LookUpMac2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.frame.MAC_DestinAbsent)) return;  // a pair needs both sides
  PairLookUp<PairParts::Node>(t, f, d, o, {t.MAC_2P, t.MAC_2PIndex, kMacTexts, storage::kMac2P}, MacPairKey(d),
             [&] { return PairText{d.texts.MAC_DestinText, d.texts.MAC_SourceText}; });
}

void Ipx2PStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  PairLookUp<PairParts::All>(t, f, d, o, {t.IPX_2P, t.IPX_2PIndex, kIpxTexts, storage::kIpx2P}, IpxPairKey(d),
             [&] { return PairText{d.texts.IPX_DestinNetText, d.texts.IPX_SourceNetText}; });
}

void Ip2PStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  PairLookUp<PairParts::Network>(t, f, d, o, {t.IP__2P, t.IP__2PIndex, kIpTexts, storage::kIp2P}, IpPairKey(d),
             [&] { return PairText{d.texts.IP_DestinText, d.texts.IP_SourceText}; });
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
