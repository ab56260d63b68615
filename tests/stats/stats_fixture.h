// The records of the table steps: frames filled in as the decoders and FormatAddresses leave them,
// a recorder of what the steps tell their observer, and a recorder of the duplicate address events.
#pragma once
#include <string>
#include <vector>

#include "core/address_text.h"
#include "stats/stats.h"
#include "support/recording_observer.h"

namespace kv::test {

inline Mac MacOf(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint8_t e, std::uint8_t f) {
  return Mac{a, b, c, d, e, f};
}
// Station k of a numbered series (k up to 65535).
inline Mac NumberedMac(int k) { return Mac{0x02, 0x00, 0x00, 0x00, std::uint8_t(k >> 8), std::uint8_t(k)}; }
inline Ip4 NumberedIp(int k) { return Ip4{10, 1, std::uint8_t(k >> 8), std::uint8_t(k)}; }
// 2001:db8::k (k up to 65535).
inline Ip6 NumberedIp6(int k) {
  return Ip6{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, std::uint8_t(k >> 8), std::uint8_t(k)};
}

// Keeps every duplicate address event with its texts, and marks its place among the observer's
// events with "record".
class RecordingSink final : public stats::DuplicateSink {
 public:
  explicit RecordingSink(RecordingObserver& o) : o_(o) {}
  // "<IP|MAC> <frame> <entry> <sender IP> <sender hardware> <stored> <layer-3 protocol>".
  std::vector<std::string> events;
  void Record(const stats::DuplicateEvent& e) override {
    o_.events.push_back("record");
    std::string text = e.kind == stats::DuplicateKind::Ip ? "IP" : "MAC";
    for (const std::string& part : {std::to_string(e.frameNumber), std::to_string(e.entryNumber),
                                    std::string(e.senderIp), std::string(e.senderHw), std::string(e.stored),
                                    std::string(e.l3Protocol)})
      text += " " + part;
    events.push_back(text);
  }

 private:
  RecordingObserver& o_;
};

// Hears what the table steps tell whoever watches, as the screen painted lazily does: it wants
// no passing text and nothing byte by byte. Its events are named as the recorder's.
class UnwatchedObserver final : public stats::TableObserver {
 public:
  UnwatchedObserver() { Wants(false, false); }
  std::vector<std::string> events;
  void Stage(std::string_view status, int) override { events.push_back("stage " + std::string(status)); }
  void Byte(int, std::uint8_t) override { events.push_back("byte"); }
  void Step() override { events.push_back("step"); }
  void Marks() override { events.push_back("marks"); }
  void Alarm() override { events.push_back("alarm"); }
  void Refused(std::string_view storage) override { events.push_back("refused " + std::string(storage)); }
  void TableError(std::string_view text) override { events.push_back("table-error " + std::string(text)); }
  void ArpTableChanged() override { events.push_back("arp-changed"); }
};

// A table step as the frame loop calls it (all but ARP_Tabl, which also takes the sink).
using TableStep = void (*)(Tables&, const FrameRecord&, const DecodedFrame&, stats::TableObserver&);

struct StatsFixture {
  Tables t;
  FrameRecord frame;
  DecodedFrame d;
  RecordingObserver o;
  RecordingSink sink{o};
  // The steps go to `quiet` instead of `o` when nobody watches.
  bool watched = true;
  UnwatchedObserver quiet;
  stats::TableObserver& Observer() { return watched ? static_cast<stats::TableObserver&>(o) : quiet; }

  // A new frame of `length` bytes on the LAN, of which `slice` were stored (all when -1).
  void NewFrame(int length, int slice = -1) {
    d = DecodedFrame{};
    frame.FrameNumber += 1;
    frame.FrameLength = length;
    frame.SliceLength = slice < 0 ? length : slice;
  }
  void SetMac(const Mac& destination, const Mac& source) {
    d.kept.MAC_Destin = destination;
    d.kept.MAC_Source = source;
    d.texts.MAC_DestinText = MacText(destination);
    d.texts.MAC_SourceText = MacText(source);
  }
  void SetIp(const Ip4& destination, const Ip4& source) {
    d.frame.IP_Flag = Switch::On;
    d.frame.L3_Protocol = "IP";
    d.frame.IP_Destin = destination;
    d.frame.IP_Source = source;
    d.texts.IP_DestinText = IpText(destination);
    d.texts.IP_SourceText = IpText(source);
  }
  void SetIpx(const Ip4& destinNet, const Mac& destinNode, const Ip4& sourceNet, const Mac& sourceNode) {
    d.frame.IPX_Flag = Switch::On;
    d.frame.L3_Protocol = "IPX";
    d.frame.IPX_DestinNet = destinNet;
    d.frame.IPX_DestinNode = destinNode;
    d.frame.IPX_SourceNet = sourceNet;
    d.frame.IPX_SourceNode = sourceNode;
    d.texts.IPX_DestinNetText = NetText(destinNet);
    d.texts.IPX_DestinNodeText = MacText(destinNode);
    d.texts.IPX_SourceNetText = NetText(sourceNet);
    d.texts.IPX_SourceNodeText = MacText(sourceNode);
  }
  void SetIp6(const Ip6& destination, const Ip6& source) {
    d.frame.IP6_Flag = Switch::On;
    d.frame.L3_Protocol = "IPv6";
    d.frame.IP6_Destin = destination;
    d.frame.IP6_Source = source;
    AssignIp6Text(d.texts.IP6_DestinText, destination);
    AssignIp6Text(d.texts.IP6_SourceText, source);
  }
  void SetArp(const Mac& senderHw, const Ip4& senderIp) {
    d.frame.ARP_Flag = Switch::On;
    d.frame.ARP_TableFlag = Switch::On;
    d.frame.L3_Protocol = "ARP";
    d.frame.ARP_SenderHw = senderHw;
    d.frame.ARP_SenderIp = senderIp;
    d.texts.ARP_SenderHwText = MacText(senderHw);
    d.texts.ARP_SenderIpText = IpText(senderIp);
  }
  // One table step on the current frame.
  void Step(TableStep step) { step(t, frame, d, Observer()); }
  void ArpStep() { stats::LookUpArpTabl(t, frame, d, Observer(), sink); }
  // An ARP frame from the sender, through the ARP step only.
  void Arp(const Mac& hw, const Ip4& ip) {
    NewFrame(60);
    SetMac(MacOf(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF), hw);
    SetArp(hw, ip);
    ArpStep();
  }
  // The table steps in the frame loop's order.
  void TableSteps() {
    for (TableStep step : {stats::LookUpMacAddr, stats::LookUpMac2P, stats::LookUpIpxAddr, stats::LookUpIpx2P,
                           stats::LookUpIpAddr, stats::LookUpIp2P, stats::LookUpIp6Addr, stats::LookUpIp62P})
      Step(step);
    ArpStep();
  }

  // The status texts the steps gave since the last call, in order.
  std::vector<std::string> TakeMessages() {
    std::vector<std::string> m = o.Stages();
    o.Take();
    return m;
  }
};

}  // namespace kv::test
