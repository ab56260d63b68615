// Frame view 7: the stations that have sent the most bytes, in MAC, IP and IPX lists.
#pragma once
#include "ui/program.h"

namespace kv::ui {

// Draws the lists on every frame with a frame delay, else on every tenth call since view 7 was chosen.
void ShowTopTalkers(Program& p);

}  // namespace kv::ui
