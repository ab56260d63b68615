// The alarm of the duplicate address events: one second of low tone, one of silence, until a key.
#include "ui/alarm.h"

#include "ui/monitor.h"
#include "ui/screen_ops.h"

namespace kv::ui {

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
      if (KeyOrClosed(p)) {
        a.ToneOn = false;
        tone.Stop();
      }
      return;
    }
  }
}

// A closed keyboard counts as a key: it would never end the wait.
void AlarmWait(Program& p) {
  if (!IsOn(p.settings.HaltOnAlarms)) return;
  AlarmTone(p, ToneMode::Start);
  for (;;) {
    AlarmTone(p, ToneMode::Step);
    if (KeyOrClosed(p)) break;
    p.os.Idle();
  }
  AlarmTone(p, ToneMode::Stop);
  RunKeys(p);
}

}  // namespace kv::ui
