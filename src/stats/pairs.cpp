// The conversation pair tables MAC_2P, IPX_2P and IP__2P: frames and bytes in both directions.
#include <string>
#include <string_view>

#include "core/address_text.h"
#include "stats/stats.h"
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
  HashIndex<PairEntry*>& index;
  const PairTexts& m;
  std::string_view storage;
};

// The pair is the entry with B = S and A = D (rev=0) or B = D and A = S (rev=1); rev=1 decides
// when it holds both (S = D). A frame finds the entry that the first frame of its pair made, in
// either direction, so no other entry holds the pair and the first one found is it.
[[gnu::always_inline]] inline PairEntry* FindPair(const HashIndex<PairEntry*>& index, std::uint64_t hash,
                                                  const PairWords& k, bool& rev) {
  PairEntry* const* found = index.Find(hash, [&](const PairEntry* e) {
    const SideKey a = SideKeyOf(e->A), b = SideKeyOf(e->B), d = SideKeyOf(k.D), s = SideKeyOf(k.S);
    rev = ((b.head ^ d.head) | (b.tail ^ d.tail) | (a.head ^ s.head) | (a.tail ^ s.tail)) == 0;
    return rev || ((b.head ^ s.head) | (b.tail ^ s.tail) | (a.head ^ d.head) | (a.tail ^ d.tail)) == 0;
  });
  return found ? *found : nullptr;
}

void Count(PairEntry& e, bool rev, std::int64_t length) {
  if (rev) {
    e.FramesAtoB += 1;
    e.BytesAtoB += length;
  } else {
    e.FramesBtoA += 1;
    e.BytesBtoA += length;
  }
}

// The look-up with its messages, and the new entry. The frame's destination and source are
// words (`k`, hashed) and sides (`sides`); dText and sText are what the messages show.
void TellingPairLookUp(Tables& t, const FrameRecord& f, TableObserver& o, const PairSet& set, const PairWords& k,
                       std::uint64_t hash, const PairKey& sides, std::string_view dText, std::string_view sText) {
  auto& table = set.table;
  const PairTexts& m = set.m;
  // Asked once: only a wait changes who watches, and none comes before the entry is made.
  bool watching = o.Watching();
  auto message = [&](std::string_view text) {
    if (watching) StatusMessage(o, {text, dText, "> <", sText, ">"});
  };

  if (!table.entries.empty()) {
    message(m.search);
    bool rev = false;
    if (PairEntry* e = FindPair(set.index, hash, k, rev)) {
      if (!m.useBeforeFound) message(m.found);
      message(rev ? m.use1 : m.use0);
      if (m.useBeforeFound) message(m.found);
      Count(*e, rev, f.FrameLength);
      return;
    }
  }

  message(m.notFound);
  PairEntry* e = NewEntry(t, table, set.storage, o);
  if (!e) return;
  watching = o.Watching();
  message(m.initNew);
  e->A = sides.D;
  e->B = sides.S;
  e->FramesAtoB = 0;
  e->FramesBtoA = 1;
  e->BytesAtoB = 0;
  e->BytesBtoA = f.FrameLength;
  if (set.index.Insert(hash, e)) NoteIndexSizes(t);  // the hash of A = D and B = S
}

// When nobody can see the messages, the search alone decides: true when the frame was counted
// in its pair's entry or refused by a full table. The rest, a new entry above all, is the
// telling look-up's.
[[gnu::always_inline]] inline bool Decided(Tables& t, Table<PairEntry>& table, const HashIndex<PairEntry*>& index,
                                           std::string_view storage, const PairWords& k, std::uint64_t hash,
                                           const FrameRecord& f, TableObserver& o) {
  if (o.Watching()) return false;
  bool rev = false;
  if (PairEntry* e = FindPair(index, hash, k, rev)) {
    Count(*e, rev, f.FrameLength);
    return true;
  }
  return !Room(t, table.TableCount(), table.TableCapacity, table.Refused, storage, o);
}

// The look-ups as someone watches them, or for a new entry: out of the way of the usual frame,
// each finds its keys again.
[[gnu::noinline]] void TellMac2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  const PairWords k = MacPairWords(d);
  TellingPairLookUp(t, f, o, {t.MAC_2P, t.MAC_2PIndex, kMacTexts, storage::kMac2P}, k, PairHash(k),
                    MacPairKey(d), d.texts.MAC_DestinText, d.texts.MAC_SourceText);
}

[[gnu::noinline]] void TellIpx2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  const PairWords k = IpxPairWords(d);
  TellingPairLookUp(t, f, o, {t.IPX_2P, t.IPX_2PIndex, kIpxTexts, storage::kIpx2P}, k, PairHash(k),
                    IpxPairKey(d), d.texts.IPX_DestinNetText, d.texts.IPX_SourceNetText);
}

[[gnu::noinline]] void TellIp2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  const PairWords k = IpPairWords(d);
  TellingPairLookUp(t, f, o, {t.IP__2P, t.IP__2PIndex, kIpTexts, storage::kIp2P}, k, PairHash(k),
                    IpPairKey(d), d.texts.IP_DestinText, d.texts.IP_SourceText);
}

// The steps of the tables that not every frame reaches, once the flag is tested: a frame
// without their protocol leaves before any of their work.
[[gnu::noinline]] void Ipx2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  const PairWords k = IpxPairWords(d);
  if (!Decided(t, t.IPX_2P, t.IPX_2PIndex, storage::kIpx2P, k, PairHash(k), f, o)) TellIpx2P(t, f, d, o);
}

[[gnu::noinline]] void Ip2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  const PairWords k = IpPairWords(d);
  if (!Decided(t, t.IP__2P, t.IP__2PIndex, storage::kIp2P, k, PairHash(k), f, o)) TellIp2P(t, f, d, o);
}

}  // namespace

void LookUpMac2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.frame.MAC_DestinAbsent)) return;  // a pair needs both sides
  const PairWords k = MacPairWords(d);
  if (!Decided(t, t.MAC_2P, t.MAC_2PIndex, storage::kMac2P, k, PairHash(k), f, o)) TellMac2P(t, f, d, o);
}

void LookUpIpx2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.frame.IPX_Flag)) Ipx2P(t, f, d, o);
}

void LookUpIp2P(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  if (IsOn(d.frame.IP_Flag)) Ip2P(t, f, d, o);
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
