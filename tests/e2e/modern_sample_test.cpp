// The built binary over MODERN.pcapng (VLANs, QinQ, IPv6, PPPoE): its report files against the
// golden files, and its station and pair counts against tshark's on the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/harness.h"

namespace kv::test {
namespace {

namespace fs = std::filesystem;

const std::string kCapture = std::string(KV_BUILD_DIR) + "/samples/traces/MODERN.pcapng";
const fs::path kGolden = fs::path(KV_SOURCE_DIR) / "tests/golden/samples/MODERN";

std::string Output(const std::string& cmd) {
  std::string out;
  if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// One batch run over a copy of the capture, or over the file already there; returns the summary.
std::string RunOver(const TempDir& d) {
  if (!d.Exists("MODERN.pcapng")) fs::copy_file(kCapture, d.path() + "/MODERN.pcapng");
  const std::string out = d.path() + ".out";
  const int status = std::system(("cd '" + d.path() + "' && " + KV_BINARY +
                                  " MODERN.pcapng -B:ON -H:OFF </dev/null >'" + out + "' 2>&1").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string summary = ReadPath(out);
  fs::remove(out);
  return summary;
}

TEST(Samples, ModernCaptureInBatchMode) {
  ASSERT_TRUE(fs::exists(kCapture)) << "sample traces not generated";
  TempDir d;
  RunOver(d);
  std::vector<std::string> reports;
  for (const std::string& f : d.Files())
    if (f.rfind("K_", 0) == 0) reports.push_back(f);
  if (std::getenv("KV_UPDATE_GOLDEN") != nullptr) {
    fs::remove_all(kGolden);
    fs::create_directories(kGolden);
    for (const std::string& f : reports) std::ofstream(kGolden / f, std::ios::binary) << Masked(d.Read(f));
    return;
  }
  std::vector<std::string> expected;
  for (const auto& e : fs::directory_iterator(kGolden)) expected.push_back(e.path().filename().string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(reports, expected);
  for (const std::string& f : reports)
    EXPECT_TRUE(Masked(d.Read(f)) == ReadPath(kGolden / f)) << f << " differs from its golden file";
}

std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> fields;
  std::istringstream cells(line);
  for (std::string cell; std::getline(cells, cell, sep);) fields.push_back(cell);
  return fields;
}

// The records of a report file: its lines that begin with a number, as fields.
std::vector<std::vector<std::string>> Records(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') rows.push_back(Split(line, ';'));
  }
  return rows;
}

// tshark writes MAC addresses as 3c:52:82:11:22:01.
std::string AsReported(std::string address, bool mac) {
  if (!mac) return address;
  for (char& c : address) c = c == ':' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return address;
}

using Counts = std::pair<long, long>;  // frames, bytes

// tshark's endpoints: address, packets, bytes, Tx packets, Tx bytes, ...; only those that sent.
std::map<std::string, Counts> TsharkSenders(const std::string& capture, const std::string& table) {
  std::map<std::string, Counts> sent;
  std::istringstream in(Output("tshark -n -r '" + capture + "' -q -z endpoints," + table + " 2>/dev/null"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream cells(line);
    std::string address;
    long packets = 0, bytes = 0, txPackets = 0, txBytes = 0;
    if (cells >> address >> packets >> bytes >> txPackets >> txBytes && txPackets > 0)
      sent[AsReported(address, table == "eth")] = {txPackets, txBytes};
  }
  return sent;
}

// tshark prints a conversation's bytes as "9002 bytes", "457 kB" or "12 MB", cut down.
std::string TsharkSize(long bytes) {
  if (bytes >= 10'000'000) return std::to_string(bytes / 1'000'000) + " MB";
  if (bytes >= 10'000) return std::to_string(bytes / 1000) + " kB";
  return std::to_string(bytes) + " bytes";
}

struct Pair {
  long framesAB = 0, framesBA = 0;
  std::string bytesAB, bytesBA;
  friend bool operator==(const Pair&, const Pair&) = default;
};

std::ostream& operator<<(std::ostream& o, const Pair& p) {
  return o << p.framesAB << " frames, " << p.bytesAB << " / " << p.framesBA << " frames, " << p.bytesBA;
}

// Pairs keyed "A <-> B" with A the lesser address, so that both tools' orders meet.
void AddPair(std::map<std::string, Pair>& pairs, const std::string& a, const std::string& b, long ab, long ba,
             const std::string& bytesAB, const std::string& bytesBA) {
  if (a < b)
    pairs[a + " <-> " + b] = {ab, ba, bytesAB, bytesBA};
  else
    pairs[b + " <-> " + a] = {ba, ab, bytesBA, bytesAB};
}

// tshark's conversations: A <-> B, then frames and bytes B to A ("<-"), A to B ("->"), ...
std::map<std::string, Pair> TsharkPairs(const std::string& capture, const std::string& table) {
  std::map<std::string, Pair> pairs;
  std::istringstream in(Output("tshark -n -r '" + capture + "' -q -z conv," + table + " 2>/dev/null"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream cells(line);
    std::string a, arrow, b, unitBA, unitAB;
    long framesBA = 0, bytesBA = 0, framesAB = 0, bytesAB = 0;
    if (cells >> a >> arrow >> b >> framesBA >> bytesBA >> unitBA >> framesAB >> bytesAB >> unitAB && arrow == "<->")
      AddPair(pairs, AsReported(a, table == "eth"), AsReported(b, table == "eth"), framesAB, framesBA,
              std::to_string(bytesAB) + " " + unitAB, std::to_string(bytesBA) + " " + unitBA);
  }
  return pairs;
}

struct Layer {
  const char* tshark;
  const char* stations;
  const char* pairs;
};

// Stations (number, address, frames sent, bytes sent) and pairs (number, A, <>, B, frames A>B,
// frames A<B, bytes A>B, bytes A<B) of one layer against tshark's on the same capture.
void CompareWithTshark(const TempDir& d, const std::string& capture, const Layer& layer) {
  SCOPED_TRACE(layer.tshark);
  std::map<std::string, Counts> sent;
  for (const auto& r : Records(d.Read(layer.stations))) sent[r.at(1)] = {std::stol(r.at(2)), std::stol(r.at(3))};
  const std::map<std::string, Counts> tsharkSent = TsharkSenders(capture, layer.tshark);
  EXPECT_GT(tsharkSent.size(), 5u);
  EXPECT_EQ(sent, tsharkSent);
  std::map<std::string, Pair> pairs;
  for (const auto& r : Records(d.Read(layer.pairs)))
    AddPair(pairs, r.at(1), r.at(3), std::stol(r.at(4)), std::stol(r.at(5)), TsharkSize(std::stol(r.at(6))),
            TsharkSize(std::stol(r.at(7))));
  const std::map<std::string, Pair> tsharkPairs = TsharkPairs(capture, layer.tshark);
  EXPECT_GT(tsharkPairs.size(), 5u);
  EXPECT_EQ(pairs, tsharkPairs);
}

TEST(ModernSample, StationsAndPairsCountAsTsharkCountsThem) {
  if (Output("command -v tshark").empty()) GTEST_SKIP() << "tshark is not installed";
  ASSERT_TRUE(fs::exists(kCapture)) << "sample traces not generated";
  TempDir d;
  const std::string summary = RunOver(d);
  // Every frame of the file is read.
  const std::string frames = Output("tshark -n -r '" + kCapture + "' -T fields -e frame.number 2>/dev/null");
  const auto count = std::count(frames.begin(), frames.end(), '\n');
  ASSERT_GT(count, 1000);
  EXPECT_NE(summary.find("\nFrames: " + std::to_string(count) + "\n"), std::string::npos) << summary;
  CompareWithTshark(d, kCapture, {"eth", "K_MAC_1S.CSV", "K_MAC_2P.CSV"});

  // tshark's IP tables leave out ARP, which the IP tables here count by its sender's address, and
  // one fragment of a fragmented IPv6 datagram (its IPv6 tap hears the datagram once: at its last
  // fragment when it reassembles, at its first when it does not). Both tools count a copy without
  // those frames.
  TempDir copy;
  const std::string filtered = copy.path() + "/MODERN.pcapng";
  Output("tshark -n -r '" + kCapture + "' -Y '!arp && !ipv6.fraghdr' -F pcapng -w '" + filtered +
         "' 2>/dev/null");
  ASSERT_TRUE(fs::exists(filtered));
  RunOver(copy);
  CompareWithTshark(copy, filtered, {"ip", "K_IP__1S.CSV", "K_IP__2P.CSV"});
  CompareWithTshark(copy, filtered, {"ipv6", "K_IP6_1S.CSV", "K_IP6_2P.CSV"});
}

}  // namespace
}  // namespace kv::test
