// NetBIOS Frames and SNA builders.
#include "llc_frames.h"

namespace samples {

namespace {
constexpr std::uint16_t kNetBiosDelimiter = 0xEFFF;

void put_netbios_header(Bytes& out, std::uint16_t length, std::uint8_t command, std::uint8_t data1,
                        std::uint16_t data2, std::uint16_t xmit, std::uint16_t response) {
  put16le(out, length);  // NetBIOS Frames fields are little-endian
  put16le(out, kNetBiosDelimiter);
  put8(out, command);
  put8(out, data1);
  put16le(out, data2);
  put16le(out, xmit);
  put16le(out, response);
}

void put_netbios_name(Bytes& out, const NetBiosName& n) {
  put_fixed_text(out, n.name, 15, ' ');
  put8(out, n.suffix);
}

// 3270 buffer address of row/column (1-based) on a 24x80 screen in 12-bit coded form.
void put_buffer_address(Bytes& out, int row, int column) {
  static constexpr std::uint8_t kCode[64] = {
      0x40, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
      0x50, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
      0x60, 0x61, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
      0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F};
  const int address = (row - 1) * 80 + (column - 1);
  put8(out, kCode[(address >> 6) & 0x3F]);
  put8(out, kCode[address & 0x3F]);
}
}  // namespace

Bytes netbios_name_frame(std::uint8_t command, std::uint8_t data1, std::uint16_t data2, std::uint16_t xmit,
                         std::uint16_t response, const NetBiosName& destination, const NetBiosName& source,
                         const Bytes& data) {
  Bytes out;
  put_netbios_header(out, 44, command, data1, data2, xmit, response);
  put_netbios_name(out, destination);
  put_netbios_name(out, source);
  put(out, data);
  return out;
}

Bytes netbios_session_frame(std::uint8_t command, std::uint8_t data1, std::uint16_t data2, std::uint16_t xmit,
                            std::uint16_t response, std::uint8_t destination_session, std::uint8_t source_session,
                            const Bytes& data) {
  Bytes out;
  put_netbios_header(out, 14, command, data1, data2, xmit, response);
  put8(out, destination_session);
  put8(out, source_session);
  put(out, data);
  return out;
}

Bytes sna_fid2(std::uint8_t destination_address, std::uint8_t origin_address, std::uint16_t sequence,
               const Bytes& request_header, const Bytes& request_unit) {
  Bytes out;
  put8(out, 0x2C);  // FID2, whole BIU, OAF'-DAF' assignor indicator, normal flow
  put8(out, 0x00);
  put8(out, destination_address);
  put8(out, origin_address);
  put16(out, sequence);
  put(out, request_header);
  put(out, request_unit);
  return out;
}

Bytes sna_data_rh(bool change_direction) {
  // Byte 0: request, FMD category, begin and end chain. Byte 1: definite response 1, exception only.
  // Byte 2: change direction when the other side may send next.
  return Bytes{0x03, 0x90, static_cast<std::uint8_t>(change_direction ? 0x20 : 0x00)};
}

Bytes tn3270_screen(std::string_view first_line, std::string_view second_line) {
  Bytes out{0xF5, 0xC3};  // erase/write, WCC: reset, keyboard restore
  put8(out, 0x11);        // set buffer address
  put_buffer_address(out, 1, 2);
  put(out, ebcdic(first_line));
  put8(out, 0x11);
  put_buffer_address(out, 3, 2);
  put(out, ebcdic(second_line));
  put8(out, 0x13);  // insert cursor
  return out;
}

Bytes tn3270_enter(std::string_view typed) {
  Bytes out{0x7D};  // AID: Enter
  put_buffer_address(out, 5, 2 + static_cast<int>(typed.size()));
  put8(out, 0x11);
  put_buffer_address(out, 5, 2);
  put(out, ebcdic(typed));
  return out;
}

}  // namespace samples
