// Whole batch runs in-process: frames per second through the full pipeline, for a LANdecoder
// trace and for a pcap capture of the same frames.
#include <benchmark/benchmark.h>
#include <pcap/pcap.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/tone.h"
#include "session/program_frame.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFrames = 5000;

// A UDP/IP frame from one of 200 stations to one of 20 servers, 60 to 1514 bytes.
std::vector<std::uint8_t> Frame(int i) {
  const int length = 60 + (i * 37) % 1455;
  std::vector<std::uint8_t> f(static_cast<std::size_t>(length), 0);
  const std::uint8_t src = static_cast<std::uint8_t>(i % 200), dst = static_cast<std::uint8_t>(i % 20);
  const std::uint8_t mac[12] = {0x02, 0, 0, 0, 1, dst, 0x02, 0, 0, 0, 2, src};
  std::copy(mac, mac + 12, f.begin());
  f[12] = 0x08;
  f[14] = 0x45;
  f[16] = static_cast<std::uint8_t>((length - 14) >> 8);
  f[17] = static_cast<std::uint8_t>(length - 14);
  f[22] = 64;
  f[23] = 17;
  const std::uint8_t ips[8] = {10, 0, 2, src, 10, 0, 1, dst};
  std::copy(ips, ips + 8, f.begin() + 26);
  return f;
}

void WriteTraces(const fs::path& dir) {
  std::FILE* enf = std::fopen((dir / "RUN.ENF").c_str(), "wb");
  std::vector<std::uint8_t> header(98, 0);
  header[11] = 'e';
  std::fwrite(header.data(), 1, header.size(), enf);
  pcap_t* dead = pcap_open_dead(DLT_EN10MB, 65535);
  pcap_dumper_t* dump = pcap_dump_open(dead, (dir / "RUN.PCAP").c_str());
  for (int i = 0; i < kFrames; ++i) {
    const auto f = Frame(i);
    const int stored = static_cast<int>(f.size()) + 24;
    std::vector<std::uint8_t> rec(30, 0);
    rec[2] = static_cast<std::uint8_t>(stored);
    rec[3] = static_cast<std::uint8_t>(stored >> 8);
    rec[28] = static_cast<std::uint8_t>(f.size());
    rec[29] = static_cast<std::uint8_t>(f.size() >> 8);
    std::fwrite(rec.data(), 1, rec.size(), enf);
    std::fwrite(f.data(), 1, f.size(), enf);
    pcap_pkthdr h{};
    h.caplen = h.len = static_cast<bpf_u_int32>(f.size());
    pcap_dump(reinterpret_cast<u_char*>(dump), &h, f.data());
  }
  std::fclose(enf);
  pcap_dump_close(dump);
  pcap_close(dead);
}

void WholeRun(benchmark::State& state, const char* trace) {
  const fs::path dir = fs::temp_directory_path() / ("kvbench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  WriteTraces(dir);
  const fs::path previous = fs::current_path();
  fs::current_path(dir);
  for (auto _ : state) {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("K_", 0) == 0) fs::remove(e.path());
    kv::platform::ScriptedKeyboard keys;
    kv::platform::FakeClock clock;
    kv::platform::SilentTone tone;
    kv::platform::Platform platform(keys, clock, tone, nullptr);
    benchmark::DoNotOptimize(kv::session::RunProgram(platform, {trace, "-B:ON", "-H:OFF"}));
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  fs::current_path(previous);
  fs::remove_all(dir);
}

void BM_RunLandecoderTrace(benchmark::State& state) { WholeRun(state, "RUN.ENF"); }
void BM_RunPcapCapture(benchmark::State& state) { WholeRun(state, "RUN.PCAP"); }
BENCHMARK(BM_RunLandecoderTrace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunPcapCapture)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
