// The conversation table: TCP and UDP 5-tuples, found in either direction with one hash.
#include "stats/conversations.h"

#include <charconv>
#include <cstring>

#include "stats/storage.h"

namespace kv::stats {
namespace {

// One side of a frame's conversation: address (IPv4 in the first four bytes) and port.
struct Side {
  Ip6 address{};
  std::uint16_t port = 0;
};

std::uint64_t SideHash(const Side& s) {
  std::uint64_t high, low;
  std::memcpy(&high, s.address.data(), 8);
  std::memcpy(&low, s.address.data() + 8, 8);
  return Mum(high ^ 0x8EBC6AF09C88C6E3ULL, low ^ 0x589965CC75374CC3ULL ^ (std::uint64_t{s.port} << 48 | s.port));
}

bool Is(const Ip6& a, std::uint16_t aPort, const Side& s) { return aPort == s.port && SameOctets(a, s.address); }

}  // namespace

ConversationEntry* ConversationStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o) {
  const bool v6 = IsOn(d.frame.IP6_Flag);
  Side source, destination;
  if (v6) {
    source.address = d.frame.IP6_Source;
    destination.address = d.frame.IP6_Destin;
  } else {
    std::memcpy(source.address.data(), d.frame.IP_Source.data(), 4);
    std::memcpy(destination.address.data(), d.frame.IP_Destin.data(), 4);
  }
  source.port = d.frame.L4_SourcePort;
  destination.port = d.frame.L4_DestinPort;
  const L4Kind protocol = d.frame.L4_Kind;
  // The sum is the same for both orders of the sides; the protocol and family tell the rest.
  const std::uint64_t hash =
      (SideHash(source) + SideHash(destination)) ^ (static_cast<std::uint64_t>(protocol) << 1 | (v6 ? 1 : 0));

  bool aToB = true;
  ConversationEntry* e = nullptr;
  if (ConversationEntry* const* found = t.ConversationsIndex.Find(hash, [&](const ConversationEntry* c) {
        if (c->Protocol != protocol || c->Ip6 != v6) return false;
        aToB = Is(c->A, c->APort, source) && Is(c->B, c->BPort, destination);
        return aToB || (Is(c->A, c->APort, destination) && Is(c->B, c->BPort, source));
      })) {
    e = *found;
  } else {
    e = NewEntry(t, t.Conversations, storage::kConv, o);
    if (!e) return nullptr;
    e->Protocol = protocol;
    e->Ip6 = v6;
    e->A = source.address;
    e->APort = source.port;
    e->B = destination.address;
    e->BPort = destination.port;
    e->First = t.Here;
    t.ConversationsIndex.Insert(hash, e);
    aToB = true;
  }
  if (aToB) {
    e->FramesAtoB += 1;
    e->BytesAtoB += f.FrameLength;
  } else {
    e->FramesBtoA += 1;
    e->BytesBtoA += f.FrameLength;
  }
  e->Last = t.Here;
  if (protocol == L4Kind::Tcp) {
    const std::uint8_t flags = d.frame.TCP_Flags;
    e->Syn = e->Syn || (flags & kTcpSyn) != 0;
    e->Fin = e->Fin || (flags & kTcpFin) != 0;
    e->Rst = e->Rst || (flags & kTcpRst) != 0;
  }
  return e;
}

std::string_view ConversationAddress(const ConversationEntry& e, bool sideA, Ip6Text45& text) {
  const Ip6& address = sideA ? e.A : e.B;
  if (e.Ip6) {
    AssignIp6Text(text, address);
  } else {
    Ip4 v4;
    std::memcpy(v4.data(), address.data(), 4);
    IpText15 v4Text;
    AssignIpText(v4Text, v4);
    text = v4Text.view();
  }
  return text.view();
}

std::string_view ProtocolName(L4Kind protocol) { return protocol == L4Kind::Tcp ? "TCP" : "UDP"; }

std::string_view DurationText(const ConversationEntry& e, DurationText21& text) {
  if (!e.First.Timed() || !e.Last.Timed()) return {};
  // Kept exact. Time stamps that run backwards (a damaged capture, traces out of order) give 0:
  // a conversation never lasts less than nothing.
  const std::int64_t ns = e.Last.Time - e.First.Time;
  const std::uint64_t n = ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
  text.assign_in_place([n](char* at) {
    char* const end = std::to_chars(at, at + 11, n / 1000000000).ptr;
    *end = '.';
    auto fraction = static_cast<std::uint32_t>(n % 1000000000);
    for (int k = 9; k >= 1; --k) {
      end[k] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    return static_cast<std::size_t>(end + 10 - at);
  });
  return text.view();
}

}  // namespace kv::stats
