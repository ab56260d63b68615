// Table storage: obtaining one new entry ("+") and releasing a table ("-"), and the memory message.
#pragma once
#include <string_view>

#include "session/program.h"

namespace kv::stats {

// "+" obtains the entry that follows the last one (number TableCount + 1) with its start values;
// the table's count rises with it. AllocOk tells whether it did; a refused entry leaves the table
// as it was, and the caller does not record the frame there. "-" releases every entry.
void Ptr_ADDR_MAC_(Program& p, char command);
void Ptr_ADDR_IPX_(Program& p, char command);
void Ptr_ADDR_IP_(Program& p, char command);
void Ptr_MAC_2P_(Program& p, char command);
void Ptr_IP__2PX_(Program& p, char command);
void Ptr_IP__2P_(Program& p, char command);
void Ptr_ADDR_ARP_(Program& p, char command);

// With -E:ON, "memory low (<name>: 8byte(s) needed)" in the message box, waiting for a key.
void ReportMemoryLow(Program& p, std::string_view name);

}  // namespace kv::stats
