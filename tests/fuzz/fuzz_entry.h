// What the fuzz targets do with one input, shared with the test that replays the fixtures.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kv::fuzz {

// The input as a LANdecoder trace, read record by record to its end. Inputs that start like a
// capture file are left to the capture reader.
void ReadLanDecoderTrace(const std::uint8_t* data, std::size_t size);
// The input as a pcap or pcapng capture (or a gzip stream), read packet by packet to its end, once with every record
// read by libpcap and once as the program reads it; a difference aborts.
void ReadCapture(const std::uint8_t* data, std::size_t size);
// The whole program in batch mode with the rest of the input as its trace file; the first byte
// chooses the switches (debug, halts, ARP table, display lines, hex dump, system errors, target
// frame, separator). Returns the program's exit code.
int RunBatch(const std::uint8_t* data, std::size_t size);
// As RunBatch, with --json: a run that ends normally must leave a run document that is valid
// UTF-8 JSON and follows docs/run.schema.json; anything else aborts. Every third input length
// runs with the smallest tables (-T:64), so that they fill and refuse. Returns the exit code.
int RunBatchWithDocument(const std::uint8_t* data, std::size_t size);
// The private temporary directory the entries run in; it is empty between inputs.
const std::string& WorkDirectory();

}  // namespace kv::fuzz
