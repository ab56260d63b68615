// A program for the table steps: frames filled in as the decoders and FormatAddresses leave them,
// and a recorder of the status line messages.
#pragma once
#include <string>
#include <vector>

#include "decode/frame_text.h"
#include "stats/stats.h"
#include "support/harness.h"

namespace kv::test {

inline Mac MacOf(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint8_t e, std::uint8_t f) {
  return Mac{a, b, c, d, e, f};
}
// Station k of a numbered series (k up to 65535).
inline Mac NumberedMac(int k) { return Mac{0x02, 0x00, 0x00, 0x00, std::uint8_t(k >> 8), std::uint8_t(k)}; }
inline Ip4 NumberedIp(int k) { return Ip4{10, 1, std::uint8_t(k >> 8), std::uint8_t(k)}; }

struct StatsFixture : ProgramFixture {
  explicit StatsFixture(const std::vector<std::string>& args = {}) : ProgramFixture(args) {}

  // A new frame of `length` bytes on the LAN, of which `slice` were stored (all when -1).
  void NewFrame(int length, int slice = -1) {
    p().decoded = DecodedFrame{};
    p().frame.FrameNumber += 1;
    p().frame.FrameLength = length;
    p().frame.SliceLength = slice < 0 ? length : slice;
  }
  void SetMac(const Mac& destination, const Mac& source) {
    DecodedFrame& d = p().decoded;
    d.MAC_Destin = destination;
    d.MAC_Source = source;
    d.MAC_DestinText = decode::MacText(destination);
    d.MAC_SourceText = decode::MacText(source);
  }
  void SetIp(const Ip4& destination, const Ip4& source) {
    DecodedFrame& d = p().decoded;
    d.IP_Flag = "ON";
    d.L3_Protocol = "IP";
    d.IP_Destin = destination;
    d.IP_Source = source;
    d.IP_DestinText = decode::IpText(destination);
    d.IP_SourceText = decode::IpText(source);
  }
  void SetIpx(const Ip4& destinNet, const Mac& destinNode, const Ip4& sourceNet, const Mac& sourceNode) {
    DecodedFrame& d = p().decoded;
    d.IPX_Flag = "ON";
    d.L3_Protocol = "IPX";
    d.IPX_DestinNet = destinNet;
    d.IPX_DestinNode = destinNode;
    d.IPX_SourceNet = sourceNet;
    d.IPX_SourceNode = sourceNode;
    d.IPX_DestinNetText = decode::NetText(destinNet);
    d.IPX_DestinNodeText = decode::MacText(destinNode);
    d.IPX_SourceNetText = decode::NetText(sourceNet);
    d.IPX_SourceNodeText = decode::MacText(sourceNode);
  }
  void SetArp(const Mac& senderHw, const Ip4& senderIp) {
    DecodedFrame& d = p().decoded;
    d.ARP_Flag = "ON";
    d.ARP_TableFlag = "ON";
    d.L3_Protocol = "ARP";
    d.ARP_SenderHw = senderHw;
    d.ARP_SenderIp = senderIp;
    d.ARP_SenderHwText = decode::MacText(senderHw);
    d.ARP_SenderIpText = decode::IpText(senderIp);
  }
  // An ARP frame from the sender, through the ARP step only.
  void Arp(const Mac& hw, const Ip4& ip) {
    NewFrame(60);
    SetMac(MacOf(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF), hw);
    SetArp(hw, ip);
    stats::LookUpArpTabl(p());
  }
  // The seven table steps in the frame loop's order.
  void TableSteps() {
    stats::LookUpMacAddr(p());
    stats::LookUpMac2P(p());
    stats::LookUpIpxAddr(p());
    stats::LookUpIpx2P(p());
    stats::LookUpIpAddr(p());
    stats::LookUpIp2P(p());
    stats::LookUpArpTabl(p());
  }

  // Records every status line text, without its frame number prefix and the blinking mark, as the
  // program polls the keyboard after it (needs -G:ON with -D:0, where every status line hands the keys over). The
  // recorder keeps the keyboard open, so nothing may wait for a key.
  std::vector<std::string> messages;
  void RecordMessages() {
    keys.Add(-1, [this] {
      std::string row = Trimmed(platform.screen.Rows() - 1);
      // The "!!" of a duplicate address event is written after its message; it is no new message.
      if (row.size() == 76 && row.compare(74, 2, "!!") == 0) {
        row.resize(74);
        while (!row.empty() && row.back() == ' ') row.pop_back();
      }
      if (row != lastRow_) {
        lastRow_ = row;
        const std::size_t end = row.find(']');
        std::string text = end == std::string::npos ? row : row.substr(end + 1);
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
        messages.push_back(text);
      }
      return false;
    });
  }
  // The messages recorded since the last call.
  std::vector<std::string> TakeMessages() {
    std::vector<std::string> m;
    m.swap(messages);
    return m;
  }

 private:
  std::string lastRow_;
};

}  // namespace kv::test
