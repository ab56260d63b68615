// The state of a run: the trace input, the current frame and its decoding, the routing totals,
// the tables and the report files.
#pragma once
#include <cstdint>
#include <vector>

#include "core/frame_record.h"
#include "core/values.h"
#include "decode/decoded_frame.h"
#include "pipeline/run_summary.h"
#include "platform/text_writer.h"
#include "reports/report_files.h"
#include "stats/protocol_mix.h"
#include "stats/tables.h"
#include "stats/traffic.h"
#include "trace/trace_source.h"

namespace kv::pipeline {

struct RunState {
  TraceInput input;
  FrameRecord frame;
  kv::LanKind LanKind = kv::LanKind::Unknown;  // kept from one trace file to the next
  DecodedFrame decoded;
  SR_Statistics sr;  // since program start
  Tables tables;
  stats::ProtocolMix protocols;   // of the run
  stats::TrafficSeries traffic;   // of the run
  ReportFileSet reports;
  // On once the user has confirmed the exit question during a run.
  Switch StopRequest = Switch::Off;
  RunSummary summary;  // the results of the last run
  // The trace file being read: its frames per VLAN id.
  std::vector<std::int64_t> traceVlanFrames;
  // The last run's document when it goes to standard output: kept in a temporary file until the
  // program has ended.
  platform::OwnedFile document;
  // The last run's HTML page when it goes to standard output (--html -), after the document.
  std::string page;
};

}  // namespace kv::pipeline
