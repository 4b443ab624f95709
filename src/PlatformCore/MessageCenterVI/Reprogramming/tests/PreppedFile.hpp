#pragma once

#include <cstdint>
#include <string>

#include "Reprogramming/PFRecordReader.hpp"

namespace rpg_test {

// Little-endian fields written into a header.
struct HeaderBytes {
    std::string bytes;
    explicit HeaderBytes(std::size_t size) : bytes(size, '\0') {}
    void U16(std::size_t at, std::uint16_t v)
    {
        bytes[at] = char(v & 0xFF);
        bytes[at + 1] = char(v >> 8);
    }
    void U32(std::size_t at, std::uint32_t v)
    {
        U16(at, std::uint16_t(v));
        U16(at + 2, std::uint16_t(v >> 16));
    }
    void Text(std::size_t at, const std::string& text) { bytes.replace(at, text.size(), text); }
};

inline const std::string kData = ":0400000001020304F2\r\n:00000001FF\r\n";

// A version 8 application header of 136 bytes and its 16-byte extension,
// then the marker and the data.
inline HeaderBytes AppHeader()
{
    HeaderBytes h(152);
    h.U32(0, 978);
    h.Text(18, "02.10");
    h.Text(38, "00010");
    h.U16(56, 8);
    h.bytes[58] = char(0x1C);
    h.bytes[59] = 1;
    h.Text(64, "Combine controller");
    h.Text(94, "EXT_PREP");
    h.Text(102, "00090");
    h.Text(108, "01.00");
    h.Text(114, "03.00");
    h.U16(120, 152);
    h.U16(122, 8);
    h.U16(126, PF_FORMAT_HEX);
    h.U32(128, 4096);
    h.U32(132, 2048);
    h.U16(136, 16);
    h.bytes[138] = 1;
    h.bytes[139] = 1;
    h.bytes[140] = 5;
    h.bytes[141] = char(130);
    h.bytes[142] = 1;
    h.bytes[147] = char(0x26);
    h.bytes[148] = char(0xFF);
    h.bytes += "\r\n$\r\n" + kData;
    return h;
}

inline HeaderBytes LanguageHeader(std::uint16_t length)
{
    HeaderBytes h(length);
    h.U32(0, 971);
    h.U16(4, length);
    h.Text(40, "02.15");
    h.U16(68, 2);
    h.U16(70, 8);
    h.bytes[72] = char(0x1C);
    h.Text(73, "00010");
    h.Text(79, "00090");
    if (length >= 92)
        h.U32(88, 35);
    h.bytes += "\r\n$\r\n" + kData;
    return h;
}

}  // namespace rpg_test
