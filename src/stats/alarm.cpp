// The alarm of the duplicate address events: one second of low tone, one of silence, until a key.
#include "stats/alarm.h"

#include "stats/stats.h"
#include "ui/monitor.h"
#include "ui/screen_ops.h"

namespace kv::stats {

void ResetAlarmState(Program& p) { p.alarm = AlarmState{}; }

void AlarmTone(Program& p, ToneMode mode) {
  AlarmState& a = p.alarm;
  platform::Tone& tone = p.os.tone();
  switch (mode) {
    case ToneMode::Start:
      a.ToneOn = false;
      return;
    case ToneMode::Stop:
      a.ToneOn = false;
      tone.Stop();
      return;
    case ToneMode::Step: {
      const int second = p.os.Now().second;
      if (second != a.LastSecond) {
        if (a.ToneOn) {
          a.ToneOn = false;
          tone.Stop();
        } else {
          a.ToneOn = true;
          tone.Start(100 + second);
        }
        a.LastSecond = second;
      }
      if (ui::KeyOrClosed(p)) {
        a.ToneOn = false;
        tone.Stop();
      }
      return;
    }
  }
}

// A closed keyboard counts as a key: it would never end the wait.
void AlarmWait(Program& p) {
  if (p.settings.HaltOnAlarms == "OFF") return;
  AlarmTone(p, ToneMode::Start);
  for (;;) {
    AlarmTone(p, ToneMode::Step);
    if (ui::KeyOrClosed(p)) break;
    p.os.Idle();
  }
  AlarmTone(p, ToneMode::Stop);
  ui::RunKeys(p);
}

}  // namespace kv::stats
