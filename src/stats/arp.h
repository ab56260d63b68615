// The ARP table display of -A:ON (the ARP step itself is declared with the other table steps).
#pragma once
#include "session/program.h"

namespace kv::stats {

// Rows 2 to 24: the frame number and every binding of ARP_Tabl in table order.
void ShowArpTable(Program& p);

}  // namespace kv::stats
