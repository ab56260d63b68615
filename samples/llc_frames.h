// Builders for what IBM networks carry over 802.2 LLC: NetBIOS Frames (SAP 0xF0) and SNA path
// information units (SAP 0x04) with 3270 data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bytes.h"

namespace samples {

// The group addresses NetBIOS name and datagram traffic goes to.
constexpr Mac kNetBiosEthernetMulticast{{0x03, 0x00, 0x00, 0x00, 0x00, 0x01}};
constexpr Mac kNetBiosFunctional{{0xC0, 0x00, 0x00, 0x00, 0x00, 0x80}};

constexpr std::uint8_t kNbAddNameQuery = 0x01;
constexpr std::uint8_t kNbDatagram = 0x08;
constexpr std::uint8_t kNbNameQuery = 0x0A;
constexpr std::uint8_t kNbNameRecognized = 0x0E;
constexpr std::uint8_t kNbDataAck = 0x14;
constexpr std::uint8_t kNbDataOnlyLast = 0x16;
constexpr std::uint8_t kNbSessionConfirm = 0x17;
constexpr std::uint8_t kNbSessionEnd = 0x18;
constexpr std::uint8_t kNbSessionInitialize = 0x19;
constexpr std::uint8_t kNbSessionAlive = 0x1F;

struct NetBiosName {
  std::string name;          // up to 15 characters, blank-padded on the wire
  std::uint8_t suffix = 0;   // 0x00 workstation, 0x20 server, 0x1D/0x1E browser names
};

// 44-byte header frames: name management and datagrams.
Bytes netbios_name_frame(std::uint8_t command, std::uint8_t data1, std::uint16_t data2, std::uint16_t xmit_correlator,
                         std::uint16_t response_correlator, const NetBiosName& destination,
                         const NetBiosName& source, const Bytes& data = {});

// 14-byte header frames: session traffic between two session numbers.
Bytes netbios_session_frame(std::uint8_t command, std::uint8_t data1, std::uint16_t data2,
                            std::uint16_t xmit_correlator, std::uint16_t response_correlator,
                            std::uint8_t destination_session, std::uint8_t source_session, const Bytes& data = {});

// SNA FID2 transmission header, request/response header and request unit (a whole BIU).
Bytes sna_fid2(std::uint8_t destination_address, std::uint8_t origin_address, std::uint16_t sequence,
               const Bytes& request_header, const Bytes& request_unit);
// Request header of function management data in its own chain, exception response only.
Bytes sna_data_rh(bool change_direction);

// 3270 data stream: an erase/write of screen lines from the host, and an Enter from the terminal.
Bytes tn3270_screen(std::string_view first_line, std::string_view second_line);
Bytes tn3270_enter(std::string_view typed);

}  // namespace samples
