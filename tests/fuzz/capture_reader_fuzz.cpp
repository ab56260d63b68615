// libFuzzer target: arbitrary bytes through the pcap / pcapng capture reader.
#include "fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::fuzz::ReadCapture(data, size);
  return 0;
}
