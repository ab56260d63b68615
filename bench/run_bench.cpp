// Whole batch runs in-process: frames per second through the full pipeline, for a LANdecoder
// trace and for a pcap capture of the same frames, and for 400,000 frames between 800,000
// stations (every frame from a new station) against 400,000 frames between 200 stations. At the
// end it prints the cost per frame of the two station counts side by side, and the peak memory of
// one run of each (a child process's ru_maxrss).
#include <benchmark/benchmark.h>
#include <pcap/pcap.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/platform.h"
#include "platform/tone.h"
#include "session/program_frame.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFewFrames = 5000;  // the trace against capture runs
constexpr int kManyFrames = 400000;

// A UDP/IP frame of 60 to 1514 bytes. Few stations: from one of 200 stations to one of 20
// servers. Many stations: from station 2i to station 2i + 1, so every frame makes a new entry in
// each station and pair table.
std::vector<std::uint8_t> Frame(int i, bool many) {
  const int length = 60 + (i * 37) % 1455;
  std::vector<std::uint8_t> f(static_cast<std::size_t>(length), 0);
  const std::uint32_t src = many ? 2u * static_cast<std::uint32_t>(i) : static_cast<std::uint32_t>(i % 200);
  const std::uint32_t dst = many ? src + 1 : static_cast<std::uint32_t>(i % 20);
  auto b = [](std::uint32_t v, int shift) { return static_cast<std::uint8_t>(v >> shift); };
  const std::uint8_t mac[12] = {0x02, 0, 1, b(dst, 16), b(dst, 8), b(dst, 0), 0x02, 0, 2, b(src, 16), b(src, 8), b(src, 0)};
  std::copy(mac, mac + 12, f.begin());
  f[12] = 0x08;
  f[14] = 0x45;
  f[16] = static_cast<std::uint8_t>((length - 14) >> 8);
  f[17] = static_cast<std::uint8_t>(length - 14);
  f[22] = 64;
  f[23] = 17;
  const std::uint8_t ips[8] = {10, b(src, 16), b(src, 8), b(src, 0), 11, b(dst, 16), b(dst, 8), b(dst, 0)};
  std::copy(ips, ips + 8, f.begin() + 26);
  return f;
}

// Writes NAME.ENF and, with `capture`, NAME.PCAP with the same frames.
void WriteTraces(const fs::path& dir, const std::string& name, int frames, bool many, bool capture) {
  std::FILE* enf = std::fopen((dir / (name + ".ENF")).c_str(), "wb");
  std::vector<std::uint8_t> header(98, 0);
  header[11] = 'e';
  std::fwrite(header.data(), 1, header.size(), enf);
  pcap_t* dead = pcap_open_dead(DLT_EN10MB, 65535);
  pcap_dumper_t* dump = capture ? pcap_dump_open(dead, (dir / (name + ".PCAP")).c_str()) : nullptr;
  for (int i = 0; i < frames; ++i) {
    const auto f = Frame(i, many);
    const int stored = static_cast<int>(f.size()) + 24;
    std::vector<std::uint8_t> rec(30, 0);
    rec[2] = static_cast<std::uint8_t>(stored);
    rec[3] = static_cast<std::uint8_t>(stored >> 8);
    rec[28] = static_cast<std::uint8_t>(f.size());
    rec[29] = static_cast<std::uint8_t>(f.size() >> 8);
    std::fwrite(rec.data(), 1, rec.size(), enf);
    std::fwrite(f.data(), 1, f.size(), enf);
    if (dump) {
      pcap_pkthdr h{};
      h.caplen = h.len = static_cast<bpf_u_int32>(f.size());
      pcap_dump(reinterpret_cast<u_char*>(dump), &h, f.data());
    }
  }
  std::fclose(enf);
  if (dump) pcap_dump_close(dump);
  pcap_close(dead);
}

bool g_tracesWritten = false;

// The traces, written once into a directory of their own.
const fs::path& TraceDir() {
  static const fs::path dir = [] {
    g_tracesWritten = true;
    const fs::path d = fs::temp_directory_path() / ("kvbench-" + std::to_string(getpid()));
    fs::create_directories(d);
    WriteTraces(d, "RUN", kFewFrames, false, true);
    WriteTraces(d, "FEW", kManyFrames, false, false);
    WriteTraces(d, "MANY", kManyFrames, true, false);
    return d;
  }();
  return dir;
}

void RemoveReports(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("K_", 0) == 0 || e.path().filename() == "RUN.JSON") fs::remove(e.path());
}

int RunOnce(const std::vector<std::string>& args) {
  kv::platform::ScriptedKeyboard keys;
  kv::platform::FakeClock clock;
  kv::platform::SilentTone tone;
  kv::platform::Platform platform(keys, clock, tone, nullptr);
  return kv::session::RunProgram(platform, args);
}

// The peak resident memory of one run in a child process, in kilobytes.
long PeakMemoryKb(const std::vector<std::string>& args) {
  RemoveReports(TraceDir());
  const pid_t child = fork();
  if (child == 0) {
    RunOnce(args);
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  return usage.ru_maxrss;
}

struct Figures {
  double nsPerFrame = 0;
  long peakKb = 0;
};
std::map<std::string, Figures>& Results() {
  static std::map<std::string, Figures> results;
  return results;
}

void WholeRun(benchmark::State& state, const std::string& name, const std::vector<std::string>& args, int frames) {
  const fs::path previous = fs::current_path();
  fs::current_path(TraceDir());
  // The fastest run stands for the cost: other work on the machine only ever adds to a run.
  double fastest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RemoveReports(TraceDir());
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(RunOnce(args));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (fastest == 0 || seconds < fastest) fastest = seconds;
  }
  state.SetItemsProcessed(state.iterations() * frames);
  Figures& f = Results()[name];
  f.nsPerFrame = fastest * 1e9 / frames;
  f.peakKb = PeakMemoryKb(args);
  state.counters["ns_per_frame"] = f.nsPerFrame;
  state.counters["peak_MB"] = static_cast<double>(f.peakKb) / 1024.0;
  RemoveReports(TraceDir());
  fs::current_path(previous);
}

void BM_RunLandecoderTrace(benchmark::State& state) {
  WholeRun(state, "trace", {"RUN.ENF", "-B:ON", "-H:OFF"}, kFewFrames);
}
void BM_RunPcapCapture(benchmark::State& state) {
  WholeRun(state, "capture", {"RUN.PCAP", "-B:ON", "-H:OFF"}, kFewFrames);
}
// The same runs writing the run document as well.
void BM_RunLandecoderTraceWithDocument(benchmark::State& state) {
  WholeRun(state, "trace+document", {"RUN.ENF", "-B:ON", "-H:OFF", "--json", "RUN.JSON"}, kFewFrames);
}
void BM_RunPcapCaptureWithDocument(benchmark::State& state) {
  WholeRun(state, "capture+document", {"RUN.PCAP", "-B:ON", "-H:OFF", "--json", "RUN.JSON"}, kFewFrames);
}
// The same capacity for both, so that only the number of entries differs.
void BM_RunFewStations(benchmark::State& state) {
  WholeRun(state, "few", {"FEW.ENF", "-B:ON", "-H:OFF", "-T:1048576"}, kManyFrames);
}
// Every station and pair table ends the run with 400,000 entries.
void BM_RunManyStations(benchmark::State& state) {
  WholeRun(state, "many", {"MANY.ENF", "-B:ON", "-H:OFF", "-T:1048576"}, kManyFrames);
}
BENCHMARK(BM_RunLandecoderTrace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunLandecoderTraceWithDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunPcapCapture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunPcapCaptureWithDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFewStations)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RunManyStations)->Unit(benchmark::kMillisecond)->Iterations(5);

// The many-stations run against the few-stations run, and the memory the entries took.
void PrintComparison() {
  const auto& r = Results();
  if (!r.count("few") || !r.count("many")) return;
  const Figures few = r.at("few"), many = r.at("many");
  // MAC_Addr, MAC_2P, IP_Addr and IP__2P each hold one entry per frame of the many-stations run.
  const double entries = 4.0 * kManyFrames;
  std::printf("\n%d frames each, the fastest of five runs.", kManyFrames);
  std::printf("\nCost per frame: %d stations %.0f ns, %d stations %.0f ns: %.2f x\n", 200, few.nsPerFrame,
              2 * kManyFrames, many.nsPerFrame, many.nsPerFrame / few.nsPerFrame);
  std::printf("Peak memory: %d stations %.1f MB, %d stations %.1f MB: %.0f bytes per table entry (%.0f entries)\n",
              200, few.peakKb / 1024.0, 2 * kManyFrames, many.peakKb / 1024.0,
              (many.peakKb - few.peakKb) * 1024.0 / entries, entries);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  PrintComparison();
  benchmark::Shutdown();
  if (g_tracesWritten) fs::remove_all(TraceDir());
  return 0;
}
