// A batch run of a large trace ended by a signal in a real process: the summaries describe the
// frames read, every file ends with a whole line, and no duplicate-address event is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "reports/report_lines.h"
#include "reports/report_test_support.h"
#include "support/run_document.h"
#include "support/tmux.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 400000;
// Every frame numbered 50 modulo 100 raises a duplicate IP event, every frame numbered 0 modulo
// 100 a duplicate MAC event; the ARP table keeps three bindings throughout.
bool DupIpFrame(int n) { return n % 100 == 50; }
bool DupMacFrame(int n) { return n > 2 && n % 100 == 0; }

const Bytes kHwA{0x00, 0x00, 0x0C, 0x00, 0x00, 0x0A}, kHwB{0x00, 0x00, 0x0C, 0x00, 0x00, 0x0B},
    kHwC{0x00, 0x00, 0x0C, 0x00, 0x00, 0x0C};
const Bytes kIp5{10, 0, 0, 5}, kIp7{10, 0, 0, 7}, kIp8{10, 0, 0, 8}, kIp1{10, 0, 0, 1};

Bytes Arp(const Bytes& hw, const Bytes& ip) {
  return EthernetFrame(kBroadcast, hw, 0x0806, ArpBody(1, hw, ip, Repeat(0, 6), kIp1));
}

// Frame 1 binds 10.0.0.5 to A, frame 2 binds 10.0.0.7 to C; then B claims 10.0.0.5 (duplicate
// IP) and C claims 10.0.0.8 (duplicate MAC) again and again between TCP frames of 20 hosts.
const std::string& LargeTrace() {
  static const std::string path = [] {
    TraceBuilder t('e');
    t.Frame(Arp(kHwA, kIp5), 64).Frame(Arp(kHwC, kIp7), 64);
    for (int n = 3; n <= kFrames; ++n) {
      if (DupIpFrame(n)) {
        t.Frame(Arp(kHwB, kIp5), 64);
      } else if (DupMacFrame(n)) {
        t.Frame(Arp(kHwC, kIp8), 64);
      } else {
        const auto a = static_cast<std::uint8_t>(n % 20 + 1), b = static_cast<std::uint8_t>((n * 7 + 3) % 20 + 1);
        t.Frame(EthernetFrame({0x08, 0, 0x20, 0, 0, b}, {0x08, 0, 0x20, 0, 0, a}, 0x0800,
                              Ipv4(6, {192, 168, 0, a}, {192, 168, 0, b})),
                60 + n % 1400);
      }
    }
    const std::string file = (fs::temp_directory_path() / ("kv-large-" + std::to_string(getpid()) + ".ENF")).string();
    t.WriteTo(file);
    std::atexit([] { fs::remove(fs::temp_directory_path() / ("kv-large-" + std::to_string(getpid()) + ".ENF")); });
    return file;
  }();
  return path;
}

// The real program in batch mode over LARGE.ENF in the directory; standard input is /dev/null
// (a closed keyboard) or a pipe that stays open, so that a halt waits.
class BatchRun {
 public:
  BatchRun(const TempDir& dir, const std::vector<std::string>& switches, bool openKeyboard = false) {
    fs::create_symlink(LargeTrace(), dir.path() + "/LARGE.ENF");
    int keys[2] = {-1, -1};
    if (openKeyboard && pipe(keys) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      const int in = openKeyboard ? keys[0] : open("/dev/null", O_RDONLY);
      const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
      dup2(out, 2);
      std::vector<std::string> args{KV_BINARY, "LARGE.ENF", "-B:ON"};
      args.insert(args.end(), switches.begin(), switches.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(KV_BINARY, argv.data());
      _exit(127);
    }
    if (openKeyboard) {
      close(keys[0]);
      keyboard_ = keys[1];
    }
  }
  ~BatchRun() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (keyboard_ >= 0) close(keyboard_);
  }
  pid_t pid() const { return pid_; }
  bool Running() {
    if (done_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) Finish(status);
    return !done_;
  }
  // The exit code, or 128 + the signal that ended the process; -1 when it did not end in time.
  int Wait(double seconds = 60) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done_ ? code_ : -1;
  }

 private:
  void Finish(int status) {
    done_ = true;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  pid_t pid_ = -1;
  int keyboard_ = -1;
  bool done_ = false;
  int code_ = -1;
};

std::uintmax_t SizeOf(const TempDir& dir, const std::string& name) {
  std::error_code ec;
  const std::uintmax_t n = fs::file_size(dir.path() + "/" + name, ec);
  return ec ? 0 : n;
}

// Waits until the file has grown past `bytes`; false when the program ended or time ran out.
bool WaitForGrowth(BatchRun& run, const TempDir& dir, const std::string& name, std::uintmax_t bytes) {
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (SizeOf(dir, name) <= bytes) {
    if (!run.Running() || Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}

// The seed of the tests' random moments: KV_TEST_SEED when given, else a fresh one. Each test
// draws from its own generator of this seed and names it in its failures, so that a failure is
// replayed with KV_TEST_SEED=seed.
unsigned TestSeed() {
  static const unsigned seed = [] {
    const char* given = std::getenv("KV_TEST_SEED");
    const unsigned s = given ? static_cast<unsigned>(std::stoul(given)) : std::random_device{}();
    std::printf("random moments from seed %u (replay: KV_TEST_SEED=%u)\n", s, s);
    return s;
  }();
  return seed;
}
std::string SeedNote() { return "random moments from KV_TEST_SEED=" + std::to_string(TestSeed()); }

// A random size of K_MAC_1P.CSV to signal at: past the first chunks handed over, well before
// the end of the trace.
std::uintmax_t RandomMoment(std::mt19937& random) {
  return std::uniform_int_distribution<std::uintmax_t>(100'000, 3'000'000)(random);
}

// Waits until the program is seen asleep in a wait; false when it ended or time ran out.
bool WaitUntilWaiting(BatchRun& run) {
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!AsleepInAWait(run.pid())) {
    if (!run.Running() || Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The report files the run wrote (everything but the trace and the program's output).
std::vector<std::string> ReportFiles(const TempDir& dir) {
  std::vector<std::string> names;
  for (const std::string& name : dir.Files())
    if (name.rfind("K_", 0) == 0) names.push_back(name);
  return names;
}

// The writer hands the system whole lines only, and a page boundary inside a write lies inside
// the write's first line, the one that crosses it. A process killed during such a write can be stopped by the kernel between its two pages (it checks for a fatal signal page by
// page, and may throttle the writer there): that cut, exactly at a page boundary, is the one a
// killed run may show; any other cut is the writer's fault.
void ExpectWholeLines(const TempDir& dir, const std::string& context, bool killed = false) {
  for (const std::string& name : ReportFiles(dir)) {
    const std::string text = dir.Read(name);
    const bool whole = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
    const bool cutByKernel = killed && !text.empty() && text.size() % 4096 == 0;
    EXPECT_TRUE(whole || cutByKernel) << context << ": " << name << " does not end with CR LF (" << text.size()
                                      << " bytes)";
  }
}

// The records of a report file: the lines that start with a frame or entry number.
std::vector<std::vector<std::string>> Records(const std::string& text, char separator = ';') {
  std::vector<std::vector<std::string>> records;
  for (const std::string& line : Lines(text)) {
    if (line.empty() || line[0] < '0' || line[0] > '9') continue;
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t at; (at = line.find(separator, start)) != std::string::npos; start = at + 1)
      fields.push_back(line.substr(start, at - start));
    records.push_back(fields);
  }
  return records;
}

TEST(InterruptedRun, SignalStopsTheRunAfterTheFrameWithSummariesAndEveryEvent) {
  struct Case {
    const char* name;
    int signal;
    std::vector<std::string> switches;
    bool halts;  // -H:ON with a keyboard that stays open: the signal comes during the alarm halt
  } cases[] = {
      {"SIGTERM", SIGTERM, {"-H:OFF"}, false},
      {"SIGINT", SIGINT, {"-H:OFF", "--json", "run.json"}, false},
      {"SIGHUP", SIGHUP, {"-H:OFF"}, false},
      {"SIGTERM during an alarm halt", SIGTERM, {"-H:ON"}, true},
  };
  SCOPED_TRACE(SeedNote());
  std::mt19937 random{TestSeed()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    BatchRun run(dir, c.switches, c.halts);
    if (c.halts) {
      // The files are open once the event log has its header; frame 50's alarm then halts the run
      // and waits, the first wait of the run.
      ASSERT_TRUE(WaitForGrowth(run, dir, "K_EVENTS.LOG", 100));
      ASSERT_TRUE(WaitUntilWaiting(run)) << "the halt did not wait";
    } else {
      ASSERT_TRUE(WaitForGrowth(run, dir, "K_MAC_1P.CSV", RandomMoment(random)))
          << "the run ended before the signal";
    }
    ASSERT_EQ(kill(run.pid(), c.signal), 0);
    ASSERT_EQ(run.Wait(), 128 + c.signal) << dir.Read("out.txt");
    ExpectWholeLines(dir, c.name);

    // The frames read: every one has its MAC record, the last one included.
    const auto macRecords = Records(dir.Read("K_MAC_1P.CSV"));
    ASSERT_FALSE(macRecords.empty());
    const int last = std::stoi(macRecords.back()[0]);
    EXPECT_EQ(static_cast<int>(macRecords.size()), last);
    EXPECT_LT(last, kFrames) << "the run was not stopped";
    if (c.halts) {
      EXPECT_EQ(last, 50);
    }

    // The summaries count exactly those frames.
    const auto stations = Records(dir.Read("K_MAC_1S.CSV"));
    ASSERT_FALSE(stations.empty()) << "no MAC station summary";
    long long frames = 0;
    for (const auto& s : stations) frames += std::stoll(s[2]);
    EXPECT_EQ(frames, last);
    for (const char* summary : {"K_MAC_2P.CSV", "K_IP__1S.CSV", "K_IP__2P.CSV", "K_ARP_1T.CSV"})
      EXPECT_FALSE(Records(dir.Read(summary)).empty()) << summary;
    // The run document, when asked for, is written for the frames read and says where it stopped.
    if (dir.Exists("run.json")) {
      const rapidjson::Document d = ParseRunDocument(dir.Read("run.json"));
      ASSERT_FALSE(d.HasParseError());
      EXPECT_TRUE(d["stopped"].GetBool());
      EXPECT_EQ(d["stoppedAt"]["frame"].GetInt64(), last);
      EXPECT_EQ(d["traces"][0]["frames"].GetInt64(), last);
      ExpectDocumentMatchesReports(d, dir);
    }

    // Every duplicate-address event of those frames, in the duplicate files and the event log.
    std::vector<std::string> dupIp, dupMac;
    for (int n = 1; n <= last; ++n) {
      if (DupIpFrame(n)) dupIp.push_back(std::to_string(n));
      if (DupMacFrame(n)) dupMac.push_back(std::to_string(n));
    }
    std::vector<std::string> ipFrames, macFrames;
    for (const auto& r : Records(dir.Read("K_IP_DUP.CSV"))) ipFrames.push_back(r[0]);
    for (const auto& r : Records(dir.Read("K_HW_DUP.CSV"))) macFrames.push_back(r[0]);
    EXPECT_EQ(ipFrames, dupIp);
    EXPECT_EQ(macFrames, dupMac);
    const std::string events = dir.Read("K_EVENTS.LOG");
    EXPECT_EQ(CountLines(events, "dup/IP;10.0.0.5;00-00-0C-00-00-0B;00-00-0C-00-00-0A;"),
              static_cast<int>(dupIp.size()));
    EXPECT_EQ(CountLines(events, "dup/MAC;00-00-0C-00-00-0C;10.0.0.8;10.0.0.7;"), static_cast<int>(dupMac.size()));
  }
}

TEST(InterruptedRun, EveryFileEndsWithAWholeLineWhateverEndsTheProgram) {
  // SIGKILL at random moments, and a second SIGTERM that ends the wind-down at once.
  SCOPED_TRACE(SeedNote());
  std::mt19937 random{TestSeed()};
  for (int round = 0; round < 3; ++round) {
    for (bool twice : {false, true}) {
      const std::string context = std::string(twice ? "SIGTERM twice" : "SIGKILL") + ", round " + std::to_string(round);
      TempDir dir;
      BatchRun run(dir, {"-H:OFF"});
      ASSERT_TRUE(WaitForGrowth(run, dir, "K_MAC_1P.CSV", RandomMoment(random))) << context;
      if (twice) {
        ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
        ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
        EXPECT_EQ(run.Wait(), 128 + SIGTERM) << context;
      } else {
        ASSERT_EQ(kill(run.pid(), SIGKILL), 0);
        EXPECT_EQ(run.Wait(), 128 + SIGKILL) << context;
      }
      ExpectWholeLines(dir, context, true);
      // The events are on disk before the MAC records of their frames, which are buffered.
      const auto macRecords = Records(dir.Read("K_MAC_1P.CSV"));
      const int last = macRecords.empty() ? 0 : std::stoi(macRecords.back()[0]);
      EXPECT_GT(last, 1000) << context;
      const auto ipDups = Records(dir.Read("K_IP_DUP.CSV"));
      int dupIp = 0;
      for (int n = 1; n <= last; ++n) dupIp += DupIpFrame(n) ? 1 : 0;
      EXPECT_GE(static_cast<int>(ipDups.size()), dupIp) << context << ": events lost";
    }
  }
}

// The real program in batch mode in the directory, run to its end; standard input is /dev/null,
// standard output and error go to `output`. The exit code.
int RunToEnd(const TempDir& dir, const std::vector<std::string>& switches, const std::string& output) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<std::string> args{KV_BINARY};
    args.insert(args.end(), switches.begin(), switches.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(KV_BINARY, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Every line of a report file is whole: a header line, a column line, or a record with as many
// fields as the column line above it (an event: four). A torn line that a header or record ran
// into breaks one of these.
void ExpectEveryLineWhole(const TempDir& dir, const std::string& context) {
  static const std::vector<std::string> kHeaderStarts = {"Trace File: ", "Report started: ", "Report: ",
                                                         "Supported: ",  "Table full: ",     "Sorted: "};
  const auto fields = [](const std::string& line) { return std::count(line.begin(), line.end(), ';'); };
  for (const std::string& name : ReportFiles(dir)) {
    const std::string text = dir.Read(name);
    EXPECT_TRUE(text.empty() || text.compare(text.size() - 2, 2, "\r\n") == 0)
        << context << ": " << name << " does not end with CR LF";
    long columns = -1;
    int number = 0;
    for (const std::string& line : Lines(text)) {
      ++number;
      const std::string where = context + ": " + name + " line " + std::to_string(number) + ": " + line;
      if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
        EXPECT_EQ(fields(line), columns) << where;
      } else if (line.rfind("dup/", 0) == 0) {
        EXPECT_EQ(fields(line), 4) << where;
      } else if (fields(line) > 0) {
        EXPECT_EQ(line.back(), ';') << where;
        columns = fields(line);
      } else {
        const bool header = line.empty() || line == " " || line == reports::kStarLine || line == reports::kBanner ||
                            line == reports::kVersionLine ||
                            std::any_of(kHeaderStarts.begin(), kHeaderStarts.end(),
                                        [&](const std::string& start) { return line.rfind(start, 0) == 0; });
        EXPECT_TRUE(header) << where;
      }
    }
  }
}

TEST(InterruptedRun, TheRunAfterAKillCutsEveryTornFileBackToItsLastWholeLine) {
  SCOPED_TRACE(SeedNote());
  std::mt19937 random{TestSeed()};
  int torn = 0;
  for (int round = 0; round < 6; ++round) {
    const std::string context = "round " + std::to_string(round);
    TempDir dir;
    {
      BatchRun run(dir, {"-H:OFF"});
      const std::uintmax_t moment = RandomMoment(random);
      const int pause = std::uniform_int_distribution<int>(0, 400)(random);
      ASSERT_TRUE(WaitForGrowth(run, dir, "K_MAC_1P.CSV", moment)) << context;
      std::this_thread::sleep_for(std::chrono::microseconds(pause));
      ASSERT_EQ(kill(run.pid(), SIGKILL), 0);
      ASSERT_EQ(run.Wait(), 128 + SIGKILL) << context;
    }
    // What the kill left past the last line end of each file.
    std::vector<std::string> mended;
    for (const std::string& name : ReportFiles(dir)) {
      const std::string text = dir.Read(name);
      const std::size_t lf = text.rfind('\n');
      const std::size_t dropped = text.size() - (lf == std::string::npos ? 0 : lf + 1);
      if (dropped > 0)
        mended.push_back("k_vantel: " + name + ": ended inside a line; cut back to its last whole line (" +
                         std::to_string(dropped) + " bytes dropped)");
    }
    torn += static_cast<int>(mended.size());
    // A second run over a small trace opens every file again.
    TraceBuilder small('e');
    small.Frame(Arp(kHwA, kIp5), 64).Frame(Arp(kHwB, kIp5), 64);
    small.WriteTo(dir.path() + "/SMALL.ENF");
    ASSERT_EQ(RunToEnd(dir, {"SMALL.ENF", "-B:ON", "-H:OFF"}, "second.txt"), 1) << context;
    std::vector<std::string> told;
    std::istringstream output(dir.Read("second.txt"));
    for (std::string line; std::getline(output, line);)
      if (line.find("ended inside a line") != std::string::npos) told.push_back(line);
    std::sort(mended.begin(), mended.end());
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, mended) << context;
    ExpectEveryLineWhole(dir, context);
  }
  std::printf("files torn by the kills: %d\n", torn);
}

}  // namespace
}  // namespace kv::test
