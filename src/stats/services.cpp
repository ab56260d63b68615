// The service table: TCP and UDP services by protocol and port, with their clients and servers.
#include "stats/services.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "stats/storage.h"

namespace kv::stats {
namespace {

// The protocol sits above the port's 16 bits, so two different protocol and port pairs never give
// the same input to Mix.
std::uint64_t ServiceHash(L4Kind protocol, std::uint16_t port) {
  return Mix(std::uint64_t{static_cast<std::uint8_t>(protocol)} << 16 | port);
}

// A service's client or server address, for counting the distinct ones.
struct End {
  // Compared and hashed by its place, so an address counts once for each service it takes part in.
  const ServiceEntry* service;
  Ip6 address;
  bool server;
  bool operator==(const End& o) const {
    return service == o.service && server == o.server && SameOctets(address, o.address);
  }
};
struct EndHash {
  std::size_t operator()(const End& e) const {
    std::uint64_t high, low;
    std::memcpy(&high, e.address.data(), 8);
    std::memcpy(&low, e.address.data() + 8, 8);
    // The role enters the hash as it enters the comparison: an address that is both client and
    // server of one service makes two separate ends.
    return Mum(high ^ reinterpret_cast<std::uintptr_t>(e.service), low ^ (e.server ? 0x9E3779B97F4A7C15ULL : 1));
  }
};

}  // namespace

// Searches by protocol and lower port, and makes the entry when there is none. With ports 50000
// and 443 the service is 443, whichever side sent the frame.
ServiceEntry* ServiceOf(Tables& t, const DecodedFrame& d, TableObserver& o, ConversationEntry* conversation) {
  const L4Kind protocol = d.frame.L4_Kind;
  const std::uint16_t port = ServicePort(d.frame.L4_SourcePort, d.frame.L4_DestinPort);
  const std::uint64_t hash = ServiceHash(protocol, port);
  ServiceEntry* e = nullptr;
  if (ServiceEntry* const* found =
          t.ServicesIndex.Find(hash, [&](const ServiceEntry* s) { return s->Protocol == protocol && s->Port == port; })) {
    e = *found;
  } else {
    e = NewEntry(t, t.Services, storage::kService, o);
    if (!e) return nullptr;
    e->Protocol = protocol;
    e->Port = port;
    t.ServicesIndex.Insert(hash, e);
  }
  // Reached for found and new entries alike. After a refusal the conversation's Service is left as
  // it was, so LookUpService comes here again for its next frame.
  if (conversation) conversation->Service = e;
  return e;
}

void CountClientsAndServers(Tables& t) {
  // The counts start from zero, so a second call does not add to the first.
  for (std::size_t i = 0; i < t.Services.entries.size(); ++i) {
    t.Services.entries[i].Clients = 0;
    t.Services.entries[i].Servers = 0;
  }
  std::unordered_set<End, EndHash> seen;
  for (std::size_t i = 0; i < t.Conversations.entries.size(); ++i) {
    const ConversationEntry& c = t.Conversations.entries[i];
    ServiceEntry* s = c.Service;
    if (!s) continue;
    const bool bServes = c.BPort == s->Port;
    const Ip6& server = bServes ? c.B : c.A;
    const Ip6& client = bServes ? c.A : c.B;
    // The insert succeeds only the first time an end is met, so several conversations between the
    // same two hosts on one service raise each count once.
    if (seen.insert(End{s, server, true}).second) ++s->Servers;
    if (seen.insert(End{s, client, false}).second) ++s->Clients;
  }
}

// The pointers lead into t.Services and hold only while its entries stay in place. Protocol and
// port settle equal byte counts, so the order does not depend on the sort.
std::vector<const ServiceEntry*> RankedServices(const Tables& t) {
  std::vector<const ServiceEntry*> out;
  out.reserve(t.Services.entries.size());
  for (std::size_t i = 0; i < t.Services.entries.size(); ++i) out.push_back(&t.Services.entries[i]);
  std::sort(out.begin(), out.end(), [](const ServiceEntry* a, const ServiceEntry* b) {
    if (a->Bytes != b->Bytes) return a->Bytes > b->Bytes;
    if (a->Protocol != b->Protocol) return a->Protocol < b->Protocol;
    return a->Port < b->Port;
  });
  return out;
}

}  // namespace kv::stats
