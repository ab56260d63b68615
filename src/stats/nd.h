// ND_Tabl: the IPv6 to hardware address bindings of Neighbor Discovery, with the duplicate IPv6
// events they raise.
#pragma once
#include <cstdint>

#include "core/frame_record.h"
#include "decode/decoded_frame.h"
#include "stats/table_observer.h"
#include "stats/tables.h"

namespace kv::stats {

// The step after ARP_Tabl, for a frame that holds an ND message (ND_Type not 0). A neighbor
// advertisement with a target link-layer address option binds its target; a solicitation with a
// source link-layer option binds its IPv6 source, and so does a router advertisement; a
// solicitation from :: is a duplicate address detection probe, counted and kept open, binding
// nothing. One IPv6 address at two hardware addresses in one broadcast domain, or an
// advertisement that answers an open probe from another hardware address than the prober's, is
// a duplicate IPv6 event: status, marks and alarm as a duplicate IP event, and the sink's record.
// Bindings, probes and events take their place from t.Here.
void LookUpNdTabl(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o, DuplicateSink& sink);

// "+" tells whether ND_Tabl has room for one more binding; "-" empties it with its probes and counts.
void Ptr_ADDR_ND_(Tables& t, char command, TableObserver& o);
inline constexpr std::string_view kNdStorage = "Ptr_ADDR_ND_()";


}  // namespace kv::stats
