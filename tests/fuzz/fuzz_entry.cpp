// The fuzz entries: each input is written to a file in a private temporary directory, run
// through the program's own code, and every file is removed again.
#include "fuzz/fuzz_entry.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/capture_ways.h"
#include "platform/runtime_error.h"
#include "session/program_frame.h"
#include "support/harness.h"
#include "support/run_document.h"
#include "trace/gzip_stream.h"
#include "trace/trace_input.h"
#include "trace/trace_observer.h"

namespace kv::fuzz {
namespace {

// A private temporary directory, removed when the process ends. Each input runs with it as the
// current directory and leaves it empty; the directory the process started in is current again
// in between, so that libFuzzer finds its corpus and artifact paths.
class Workspace {
 public:
  static Workspace& Get() {
    static Workspace w;
    return w;
  }
  // Writes the input as the named file, runs fn in the workspace and empties it again.
  template <typename Fn>
  int Run(const std::string& name, const std::uint8_t* data, std::size_t size, Fn fn) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (f) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
    }
    const int code = fn();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(path_, ec)) std::filesystem::remove_all(e.path(), ec);
    std::filesystem::current_path(previous);
    return code;
  }
  const std::string& Path() const { return path_; }

 private:
  Workspace() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvfuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
    // Run-time error messages are expected for broken inputs; nobody reads them.
    platform::SetErrorStream(std::fopen("/dev/null", "w"));
  }
  ~Workspace() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string path_;
};

// Hears nothing: the readers run without a screen.
class QuietTraceObserver final : public trace::TraceObserver {
 public:
  void Stage(std::string_view, int) override {}
  void Byte(int, std::uint8_t) override {}
  void Step() override {}
  void HeaderStart() override {}
  void HeaderByte(std::uint8_t) override {}
  void HeaderEnd(LanKind) override {}
  void Problem(std::string_view) override {}
};

// The reader alone, as the frame loop drives it, without decoding; in debug mode the header is
// read byte by byte.
int ReadTrace(const std::string& name, bool wantCapture, Switch debug) {
  TraceInput in;
  TraceFile current{name};
  FrameRecord f;
  LanKind lan = LanKind::Unknown;
  QuietTraceObserver o;
  try {
    trace::OpenTraceInput(in, current, f, o);
    if (IsCaptureFormat(TraceInputFacts(in).format) == wantCapture) {
      f.FrameNumber = 0;
      trace::ReadTraceHeader(in, lan, debug, o);
      while (!trace::TraceInputAtEnd(in) && trace::ReadFrameRecord(in, f, lan, debug, o)) {
      }
    }
    trace::CloseTraceInput(in, current);
  } catch (const platform::ProgramExit&) {
    // A run-time error ends the program here too; the input is done.
  }
  return 0;
}

// Debug mode for every other input length, so that both ways of reading are fuzzed.
Switch DebugFor(std::size_t size) { return size % 2 != 0 ? Switch::On : Switch::Off; }

}  // namespace

void ReadLanDecoderTrace(const std::uint8_t* data, std::size_t size) {
  Workspace::Get().Run("T.ENF", data, size, [=] { return ReadTrace("T.ENF", false, DebugFor(size)); });
}

void ReadCapture(const std::uint8_t* data, std::size_t size) {
  // Captures, and gzip streams, which may hold one.
  if (!trace::IsCaptureStart({data, size}) && !trace::IsCompressedStart({data, size})) return;
  Workspace::Get().Run("T.PCAP", data, size, [=] {
    // Every other pair of input lengths with an observer that watches the passing stages.
    const std::string difference = CaptureWaysDiffer("T.PCAP", DebugFor(size), size / 2 % 2 == 0);
    if (difference.empty()) return 0;
    std::fprintf(stderr, "the capture reader and libpcap differ: %s\n", difference.c_str());
    std::abort();
  });
}

namespace {

// The batch run's arguments: the trace file and the switches the choice byte sets.
std::vector<std::string> BatchArguments(std::uint8_t choice) {
  std::vector<std::string> args{"T.ENF", "-B:ON"};
  args.push_back(choice & 0x01 ? "-G:ON" : "-G:OFF");
  args.push_back(choice & 0x02 ? "-H:ON" : "-H:OFF");
  args.push_back(choice & 0x04 ? "-A:ON" : "-A:OFF");
  args.push_back(choice & 0x08 ? "-M:25" : "-M:50");
  args.push_back(choice & 0x10 ? "-X:OFF" : "-X:ON");
  args.push_back(choice & 0x20 ? "-E:ON" : "-E:OFF");
  if (choice & 0x40) args.push_back("-F:2");
  if (choice & 0x80) args.push_back("-S:,");
  return args;
}

// The whole program over the trace in the workspace; no keys: every halt and pause goes on at
// once, as with a closed keyboard.
int RunProgram(const std::vector<std::string>& args) {
  test::TestPlatform os;
  return session::RunProgram(os.platform, args);
}

[[noreturn]] void DocumentFault(const std::string& what, const std::string& text) {
  std::fprintf(stderr, "the run document %s\n%.2000s\n", what.c_str(), text.c_str());
  std::abort();
}

// The run document of a run that ended normally: present, JSON in UTF-8, and as the schema says.
void CheckRunDocument(int code) {
  std::ifstream f("run.json", std::ios::binary);
  if (!f) {
    if (code == 1 || code == session::kNoTraceExitCode)
      DocumentFault("is missing after exit code " + std::to_string(code), "");
    return;
  }
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  rapidjson::Document d;
  d.Parse<rapidjson::kParseValidateEncodingFlag>(text.c_str(), text.size());
  if (d.HasParseError())
    DocumentFault(std::string("is no JSON: ") + rapidjson::GetParseError_En(d.GetParseError()) + " at " +
                      std::to_string(d.GetErrorOffset()),
                  text);
  const std::string errors = test::SchemaErrors(d);
  if (!errors.empty()) DocumentFault(errors, text);
}

}  // namespace

int RunBatch(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<std::string> args = BatchArguments(data[0]);
  return Workspace::Get().Run("T.ENF", data + 1, size - 1, [&] { return RunProgram(args); });
}

int RunBatchWithDocument(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::vector<std::string> args = BatchArguments(data[0]);
  args.insert(args.end(), {"--json", "run.json"});
  if (size % 3 == 0) args.push_back("-T:64");
  return Workspace::Get().Run("T.ENF", data + 1, size - 1, [&] {
    const int code = RunProgram(args);
    CheckRunDocument(code);
    return code;
  });
}

const std::string& WorkDirectory() { return Workspace::Get().Path(); }

}  // namespace kv::fuzz
