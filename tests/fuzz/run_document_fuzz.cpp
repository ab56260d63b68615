// libFuzzer target: arbitrary bytes as the trace file of a batch run with --json; its run document is checked against the schema.
#include "fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::fuzz::RunBatchWithDocument(data, size);
  return 0;
}
