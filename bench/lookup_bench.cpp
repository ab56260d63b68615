// The cost of one frame's table steps with 1 to 1,048,576 stations, pairs and bindings in the
// tables, for known keys and for filling the tables with new ones.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "core/address_text.h"
#include "stats/stats.h"
#include "stats/storage.h"

namespace {

using kv::Ip4;
using kv::Mac;

// The table steps watched by nobody: what is left is the steps' own cost.
class Unwatched final : public kv::stats::SilentTableObserver, public kv::stats::DuplicateSink {
 public:
  void Record(const kv::stats::DuplicateEvent&) override {}
};

constexpr int kLargest = 1 << 20;

// The tables, large enough for every benchmark, and one frame.
struct Bench {
  Bench() { kv::stats::SetTableCapacity(tables, 2 * kLargest); }
  kv::Tables tables;
  kv::FrameRecord frame;
  kv::DecodedFrame d;
  Unwatched o;
  kv::Tables& t() { return tables; }

  Mac StationMac(int k) { return Mac{0x02, 0x00, 0x00, std::uint8_t(k >> 16), std::uint8_t(k >> 8), std::uint8_t(k)}; }
  Ip4 StationIp(int k) { return Ip4{10, std::uint8_t(k >> 16), std::uint8_t(k >> 8), std::uint8_t(k)}; }

  // An IP frame from station k to station 0, its texts as FormatAddresses leaves them.
  void IpFrame(int k) {
    d.kept.MAC_Source = StationMac(k);
    d.kept.MAC_Destin = StationMac(0);
    kv::AssignMacText(d.texts.MAC_SourceText, d.kept.MAC_Source);
    kv::AssignMacText(d.texts.MAC_DestinText, d.kept.MAC_Destin);
    d.frame.IP_Flag = kv::Switch::On;
    d.frame.IP_Source = StationIp(k);
    d.frame.IP_Destin = StationIp(0);
    kv::AssignIpText(d.texts.IP_SourceText, d.frame.IP_Source);
    kv::AssignIpText(d.texts.IP_DestinText, d.frame.IP_Destin);
    frame.FrameNumber += 1;
    frame.FrameLength = 590;
  }
  // The four steps, as the frame loop runs them.
  void IpSteps() {
    kv::stats::LookUpMacAddr(tables, frame, d, o);
    kv::stats::LookUpMac2P(tables, frame, d, o);
    kv::stats::LookUpIpAddr(tables, frame, d, o);
    kv::stats::LookUpIp2P(tables, frame, d, o);
  }
  // An ARP frame of sender k, through the ARP step.
  void Arp(int k) {
    d.frame.ARP_Flag = kv::Switch::On;
    d.frame.ARP_TableFlag = kv::Switch::On;
    d.frame.ARP_SenderHw = StationMac(k);
    d.frame.ARP_SenderIp = StationIp(k);
    kv::AssignMacText(d.texts.ARP_SenderHwText, d.frame.ARP_SenderHw);
    kv::AssignIpText(d.texts.ARP_SenderIpText, d.frame.ARP_SenderIp);
    frame.FrameNumber += 1;
    frame.FrameLength = 60;
    kv::stats::LookUpArpTabl(tables, frame, d, o, o);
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
  benchmark::DoNotOptimize(b.t().MAC_Addr[1].FramesTx);
}
BENCHMARK(BM_KnownStationFrame)->RangeMultiplier(32)->Range(1, kLargest);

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
  benchmark::DoNotOptimize(b.t().ARP_Tabl.TableCount());
}
BENCHMARK(BM_KnownArpBinding)->RangeMultiplier(32)->Range(1, kLargest);

// Stations numbered in a shuffled order, so that new ARP bindings go all over the sorted table.
std::vector<int> Shuffled(int n) {
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 1);
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  return order;
}

// Filling the tables with n new keys, in the order given: the cost per new entry.
template <typename Fill>
void FillTables(benchmark::State& state, const std::vector<int>& order, Fill fill) {
  for (auto _ : state) {
    auto b = std::make_unique<Bench>();
    for (int k : order) fill(*b, k);
    benchmark::DoNotOptimize(b->t().MAC_Addr.TableCount());
    state.PauseTiming();
    b.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(order.size()));
}

// New stations through the MAC and IP station and pair steps.
void BM_NewStationFrames(benchmark::State& state) {
  std::vector<int> order(static_cast<std::size_t>(state.range(0)));
  std::iota(order.begin(), order.end(), 1);
  FillTables(state, order, [](Bench& b, int k) {
    b.IpFrame(k);
    b.IpSteps();
  });
}
BENCHMARK(BM_NewStationFrames)->RangeMultiplier(32)->Range(32, kLargest)->Unit(benchmark::kMillisecond);

// New ARP bindings in shuffled order.
void BM_NewArpBindings(benchmark::State& state) {
  FillTables(state, Shuffled(static_cast<int>(state.range(0))), [](Bench& b, int k) { b.Arp(k); });
}
BENCHMARK(BM_NewArpBindings)->RangeMultiplier(32)->Range(32, kLargest)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
