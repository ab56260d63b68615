// The alarm of the duplicate address events: the halt until a key, with its alternating tone.
#pragma once
#include "ui/program.h"

namespace kv::ui {

// Start values of the alarm state (program start).
void ResetAlarmState(Program& p);

enum class ToneMode { Start, Step, Stop };

// With -H:ON: sounds the alarm until a key is waiting, then hands the key to the run-time keys.
void AlarmWait(Program& p);
// Start: tone state off. Step: at every new second of the time of day the tone turns on at
// (100 + second) Hz or off again; off once a key is waiting. Stop: tone off.
void AlarmTone(Program& p, ToneMode mode);

}  // namespace kv::ui
