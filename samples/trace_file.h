// Writers for LANdecoder trace files (.ENF Ethernet, .TRF Token Ring), classic pcap and pcapng files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace samples {

enum class Lan { Ethernet, TokenRing };

// A LANdecoder trace: a 98-byte file header whose offset 11 names the LAN ('e' or 't'), then one
// record per frame. A record header is 30 bytes (Ethernet) or 28 bytes (Token Ring); its bytes 2-3
// hold the stored length L (little-endian) with slice = L - 24 (Ethernet) or L - 22 (Token Ring), and
// its last two bytes hold the frame's full length on the LAN. The record occupies L + 6 bytes.
class LanDecoderWriter {
 public:
  // `title` (up to 40 characters) and `started` (a date text) go into the header's free bytes.
  LanDecoderWriter(const std::filesystem::path& path, Lan lan, std::string_view title, std::string_view started);

  // Writes `stored` bytes of a frame whose full length is `frame_length`; `time_us` counts from the
  // start of the capture.
  void write_record(const std::uint8_t* frame, std::size_t stored, std::size_t frame_length, std::uint64_t time_us);

  void close();

 private:
  std::ofstream out_;
  std::filesystem::path path_;
  Lan lan_;
  std::uint32_t records_ = 0;
};

constexpr std::uint32_t kPcapEthernet = 1;   // DLT_EN10MB
constexpr std::uint32_t kPcapTokenRing = 6;  // DLT_IEEE802

// A classic libpcap file (microsecond time stamps, little-endian).
class PcapWriter {
 public:
  PcapWriter(const std::filesystem::path& path, std::uint32_t linktype);

  void write_record(const std::uint8_t* frame, std::size_t stored, std::size_t frame_length, std::uint64_t unix_time_us);

  void close();

 private:
  std::ofstream out_;
  std::filesystem::path path_;
};

// A pcapng file (little-endian): a section header, one interface description per interface (link
// type and name; microsecond time stamps), then enhanced packet blocks.
class PcapngWriter {
 public:
  PcapngWriter(const std::filesystem::path& path, std::string_view application);

  // Interfaces are numbered from 0 in the order they are added, before the first packet.
  void add_interface(std::uint32_t linktype, std::string_view name, std::string_view description);

  void write_packet(std::uint32_t interface_id, const std::uint8_t* frame, std::size_t stored, std::size_t frame_length,
                    std::uint64_t unix_time_us);

  void close();

 private:
  std::ofstream out_;
  std::filesystem::path path_;
};

}  // namespace samples
