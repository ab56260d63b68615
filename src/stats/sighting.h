// The counts of the station and pair entries: frames and bytes sent (with the carry into units
// of 10^9 bytes), each direction of a pair, where entries are seen, and the received counts of
// the station tables with their received-only entries.
#pragma once
#include <cstdint>
#include <new>

#include "core/frame_record.h"
#include "decode/decoded_frame.h"
#include "stats/hash_index.h"
#include "stats/tables.h"

namespace kv::stats {

// A frame the station sent: its bytes below the carry stay at most 1,000,000,000.
template <typename Entry>
void CreditSent(Entry& e, std::int64_t bytes) {
  constexpr std::int64_t kGiga = 1000000000LL;
  e.FramesTx += 1;
  e.BytesTx += bytes;
  if (e.BytesTx > kGiga) {
    e.GigaBytesTx += 1;
    e.BytesTx -= kGiga;
  }
}

// A frame of the pair: from A to B when `rev` (the frame's source is the pair's A), else from B to A.
template <typename Entry>
void CountPairFrame(Entry& e, bool rev, std::int64_t length) {
  if (rev) {
    e.FramesAtoB += 1;
    e.BytesAtoB += length;
  } else {
    e.FramesBtoA += 1;
    e.BytesBtoA += length;
  }
}

// The frame at `here` is the entry's first.
inline void StartSighting(Sighting& s, const Seen& here, const DecodedFrame& d) {
  s.First = here;
  s.Last = here;
  s.Vlans.ids.clear();
  if (d.frame.VLAN_Depth != 0) s.Vlans.Add(d.frame.VLAN_Id[0]);
}

// The frame at `here` is the entry's latest.
inline void SeenNow(Sighting& s, const Seen& here, const DecodedFrame& d) {
  s.Last = here;
  if (d.frame.VLAN_Depth != 0) s.Vlans.Add(d.frame.VLAN_Id[0]);
}

// A new station entry takes over what its address received before it sent: the received-only
// entry's counts, its first place and its VLANs. That entry stays in its table, marked.
template <typename Entry, typename Same>
void TakeOverReceived(Entry& station, Table<Entry>& received, HashIndex<Entry*>& receivedIndex, std::uint64_t hash,
                      Same same) {
  if (received.entries.empty()) return;
  Entry* const* slot = receivedIndex.Find(hash, same);
  if (!slot || (*slot)->TakenOver) return;
  Entry& r = **slot;
  station.FramesRx = r.FramesRx;
  station.BytesRx = r.BytesRx;
  station.Where.First = r.Where.First;
  VlanSet vlans = r.Where.Vlans;
  for (std::uint16_t id : station.Where.Vlans.ids) vlans.Add(id);
  station.Where.Vlans = std::move(vlans);
  r.TakenOver = true;
}

// The frame credited to its receiver: the station entry when the address has one, else its
// received-only entry, made when there is room (a refusal is only counted: the station tables'
// refusals are what the screen and the summaries tell).
template <typename Entry, typename Same, typename SetKey>
void ReceiveIn(Tables& t, const FrameRecord& f, const DecodedFrame& d, Entry* station, Table<Entry>& received,
               HashIndex<Entry*>& receivedIndex, std::uint64_t hash, Same same, SetKey setKey) {
  Entry* e = station;
  if (!e && !received.entries.empty()) {
    Entry* const* slot = receivedIndex.Find(hash, same);
    if (slot) e = *slot;
  }
  if (e) {
    e->FramesRx += 1;
    e->BytesRx += f.FrameLength;
    SeenNow(e->Where, t.Here, d);
    return;
  }
  if (received.TableCount() >= received.TableCapacity) {
    ++received.Refused;
    return;
  }
  try {
    received.entries.push_back(Entry{});
  } catch (const std::bad_alloc&) {
    ++received.Refused;
    return;
  }
  e = &received.entries.back();
  setKey(*e);
  e->FramesRx = 1;
  e->BytesRx = f.FrameLength;
  StartSighting(e->Where, t.Here, d);
  receivedIndex.Insert(hash, e);
}

}  // namespace kv::stats
