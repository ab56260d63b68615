// The service table: frames and bytes of every TCP and UDP service, its clients and servers.
#pragma once
#include <vector>

#include "core/frame_record.h"
#include "decode/decoded_frame.h"
#include "stats/table_observer.h"
#include "stats/tables.h"

namespace kv::stats {

// The service port of two ports: a port below 1024 wins, else the lower one; both rules give the
// lower port.
constexpr std::uint16_t ServicePort(std::uint16_t a, std::uint16_t b) { return a < b ? a : b; }

// The service of a TCP or UDP frame whose conversation does not know it yet, found or made (and
// then kept by the conversation); nullptr when the full table refused it.
ServiceEntry* ServiceOf(Tables& t, const DecodedFrame& d, TableObserver& o, ConversationEntry* conversation);

// A TCP or UDP frame counted in its service. The frame's conversation (nullptr when the
// conversation table refused it) keeps its service, so that its later frames find it without a
// search. The layer-4 header is tested here, as for the conversation.
inline void LookUpService(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o,
                          ConversationEntry* conversation) {
  if (d.frame.L4_Kind == L4Kind::None) return;
  ServiceEntry* e = conversation ? conversation->Service : nullptr;
  if (!e) e = ServiceOf(t, d, o, conversation);
  if (!e) return;
  e->Frames += 1;
  e->Bytes += f.FrameLength;
}

// At the end of a run: each service's distinct client and server addresses, over the
// conversations the conversation table holds. The server of a conversation is its side on the
// service port; when both ports are the service port, side B (the first frame's destination).
void CountClientsAndServers(Tables& t);

// The services ranked: most bytes first, then TCP before UDP, then the lower port.
std::vector<const ServiceEntry*> RankedServices(const Tables& t);

}  // namespace kv::stats
