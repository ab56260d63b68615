// The conversation table: frames and bytes each way of every TCP and UDP conversation.
#pragma once
#include <string_view>

#include "core/address_text.h"
#include "core/fixed_text.h"
#include "core/frame_record.h"
#include "decode/decoded_frame.h"
#include "stats/table_observer.h"
#include "stats/tables.h"

namespace kv::stats {

// A TCP or UDP frame counted in its conversation (protocol, addresses and ports in either
// order): the entry, or nullptr when the frame holds no layer-4 header or the full table refused
// it. A new conversation's side A is the frame's source. The layer-4 header is tested here, so
// that a frame without one costs a test and not a call.
ConversationEntry* ConversationStep(Tables& t, const FrameRecord& f, const DecodedFrame& d, TableObserver& o);
inline ConversationEntry* LookUpConversation(Tables& t, const FrameRecord& f, const DecodedFrame& d,
                                             TableObserver& o) {
  return d.frame.L4_Kind == L4Kind::None ? nullptr : ConversationStep(t, f, d, o);
}

// The text of side A's or side B's address: dotted decimal, or RFC 5952 for IPv6.
std::string_view ConversationAddress(const ConversationEntry& e, bool sideA, Ip6Text45& text);
// "TCP" or "UDP".
std::string_view ProtocolName(L4Kind protocol);

// The seconds from a conversation's first frame to its last, with nine decimals, exact; empty
// when either has no time stamp. Written into `text` (the longest, of 2^64 - 1 nanoseconds, has 21
// characters).
using DurationText21 = FixedText<21>;
std::string_view DurationText(const ConversationEntry& e, DurationText21& text);

}  // namespace kv::stats
