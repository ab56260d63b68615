// What the table steps tell their watcher besides the stage texts, and the duplicate address
// events they raise.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/probe.h"
#include "stats/place.h"

namespace kv::stats {

class TableObserver : public virtual Probe {
 public:
  // The blinking marks of a duplicate address event on the status line.
  virtual void Marks() = 0;
  // The alarm of a duplicate address event: with -H:ON a halt until a key.
  virtual void Alarm() = 0;
  // A table could not take a new entry (the name of its storage operation); told only to a
  // watcher that hears refusals.
  virtual void Refused(std::string_view storage) = 0;
  // Whether Refused is wanted: a watcher that does nothing with a refusal says so, and a full
  // table's refusal is then only counted. A plain value, because every refused frame asks it.
  bool HearsRefusals() const { return hearsRefusals_; }
  // A pair entry did not hold the addresses it was found by.
  virtual void TableError(std::string_view text) = 0;
  // ARP_Tabl has one entry more.
  virtual void ArpTableChanged() = 0;

 protected:
  ~TableObserver() = default;
  // The watcher tells whether it hears refusals, and again whenever that changes; until then it does.
  void HearRefusals(bool on) { hearsRefusals_ = on; }

 private:
  bool hearsRefusals_ = true;
};

// A table observer that ignores everything, for table steps nobody watches: it wants no byte
// and no passing text.
class SilentTableObserver : public TableObserver {
 public:
  SilentTableObserver() {
    Wants(false, false);
    HearRefusals(false);
  }
  void Stage(std::string_view, int) override {}
  void Byte(int, std::uint8_t) override {}
  void Step() override {}
  void Marks() override {}
  void Alarm() override {}
  void Refused(std::string_view) override {}
  void TableError(std::string_view) override {}
  void ArpTableChanged() override {}
};

// Ip6: one IPv6 address at two hardware addresses, from Neighbor Discovery.
enum class DuplicateKind { Ip, Mac, Ip6 };

// One duplicate address event: the frame's binding and the text of the stored address that
// differs (the hardware address for a duplicate IP, the IP address for a duplicate MAC).
struct DuplicateEvent {
  DuplicateKind kind;
  std::int32_t frameNumber;
  int entryNumber;  // the ARP_Tabl (Ip6: ND_Tabl) entry that holds the earlier binding; 0: a probe
  std::string_view senderIp, senderHw, stored, l3Protocol;
  Seen learnt{};  // where the earlier binding was learnt (the prober's frame for a probe)
  // The broadcast domain of both bindings (a stats::VlanDomain) and the frame's time stamp.
  std::uint64_t domain = 0;
  std::int64_t time = kNoTime;
};

// Where the duplicate address events are recorded (the duplicate files and the event log).
class DuplicateSink {
 public:
  virtual void Record(const DuplicateEvent& event) = 0;

 protected:
  ~DuplicateSink() = default;
};

}  // namespace kv::stats
