// The cost of one frame's table steps with 1 to 1024 stations, pairs and bindings in the tables.
#include <benchmark/benchmark.h>

#include <memory>

#include "decode/frame_text.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/tone.h"
#include "session/program.h"
#include "stats/stats.h"

namespace {

using kv::Ip4;
using kv::Mac;

// A program on a platform without a terminal, its switches at their defaults.
struct Bench {
  kv::platform::ScriptedKeyboard keys;
  kv::platform::FakeClock clock;
  kv::platform::SilentTone tone;
  kv::platform::Platform platform{keys, clock, tone, nullptr};
  std::unique_ptr<kv::Program> program = std::make_unique<kv::Program>(platform);
  kv::Program& p() { return *program; }

  Mac StationMac(int k) { return Mac{0x02, 0x00, 0x00, 0x00, std::uint8_t(k >> 8), std::uint8_t(k)}; }
  Ip4 StationIp(int k) { return Ip4{10, 1, std::uint8_t(k >> 8), std::uint8_t(k)}; }

  // An IP frame from station k to station 0, its texts as FormatAddresses leaves them.
  void IpFrame(int k) {
    kv::DecodedFrame& d = p().decoded;
    d.MAC_Source = StationMac(k);
    d.MAC_Destin = StationMac(0);
    kv::decode::AssignMacText(d.MAC_SourceText, d.MAC_Source);
    kv::decode::AssignMacText(d.MAC_DestinText, d.MAC_Destin);
    d.IP_Flag = "ON";
    d.IP_Source = StationIp(k);
    d.IP_Destin = StationIp(0);
    kv::decode::AssignIpText(d.IP_SourceText, d.IP_Source);
    kv::decode::AssignIpText(d.IP_DestinText, d.IP_Destin);
    p().frame.FrameNumber += 1;
    p().frame.FrameLength = 590;
  }
  void IpSteps() {
    kv::stats::LookUpMacAddr(p());
    kv::stats::LookUpMac2P(p());
    kv::stats::LookUpIpAddr(p());
    kv::stats::LookUpIp2P(p());
  }
  // An ARP frame of sender k, through the ARP step.
  void Arp(int k) {
    kv::DecodedFrame& d = p().decoded;
    d.ARP_Flag = "ON";
    d.ARP_TableFlag = "ON";
    d.ARP_SenderHw = StationMac(k);
    d.ARP_SenderIp = StationIp(k);
    kv::decode::AssignMacText(d.ARP_SenderHwText, d.ARP_SenderHw);
    kv::decode::AssignIpText(d.ARP_SenderIpText, d.ARP_SenderIp);
    p().frame.FrameNumber += 1;
    p().frame.FrameLength = 60;
    kv::stats::LookUpArpTabl(p());
  }
};

// MAC_Addr, MAC_2P, IP_Addr and IP__2P for a frame of a known station, the tables holding n
// stations and n pairs; the frames go round the stations so that every entry is looked up.
void BM_KnownStationFrame(benchmark::State& state) {
  Bench b;
  const int n = static_cast<int>(state.range(0));
  for (int k = 1; k <= n; ++k) {
    b.IpFrame(k);
    b.IpSteps();
  }
  int k = 0;
  for (auto _ : state) {
    k = k % n + 1;
    b.IpFrame(k);
    b.IpSteps();
  }
  benchmark::DoNotOptimize(b.p().tables.MAC_Addr[1].FramesTx);
}
BENCHMARK(BM_KnownStationFrame)->RangeMultiplier(4)->Range(1, 1024);

// The ARP step for a binding already in a table of n bindings.
void BM_KnownArpBinding(benchmark::State& state) {
  Bench b;
  const int n = static_cast<int>(state.range(0));
  for (int k = 1; k <= n; ++k) b.Arp(k);
  int k = 0;
  for (auto _ : state) {
    k = k % n + 1;
    b.Arp(k);
  }
  benchmark::DoNotOptimize(b.p().tables.ARP_Tabl.TableCount());
}
BENCHMARK(BM_KnownArpBinding)->RangeMultiplier(4)->Range(1, 512);

}  // namespace

BENCHMARK_MAIN();
