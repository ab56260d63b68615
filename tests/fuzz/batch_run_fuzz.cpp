// libFuzzer target: arbitrary bytes as the trace file of a whole batch run, switches from the first byte.
#include "fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::fuzz::RunBatch(data, size);
  return 0;
}
