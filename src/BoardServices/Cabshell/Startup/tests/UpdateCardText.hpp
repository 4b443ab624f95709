#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "TestSupport/ReferenceCrc.hpp"
#include "TestSupport/TempDir.hpp"

// What the reprogramming program tests write on their cards and post as the
// user interface will.

// A manifest value in quotes with its backslashes doubled.
inline std::string UpdateCardQuoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
        out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out + "\"";
}

// A format-3 manifest: its sections after the head, and the CRC of the text
// with ten zeros in its place written there.
inline std::string UpdateCardManifest(const std::string& sections)
{
    std::string text = "[Manifest]\r\nVersion=3\r\nSystemBundleVersion=\"KX-2.14\"\r\nManifestCRC=\"0000000000\"\r\n";
    text += sections;
    char value[16];
    std::snprintf(value, sizeof value, "%010u", testsupport::ReferenceCrc32(text, 0xFFFFFFFFu));
    text.replace(text.find("0000000000"), 10, value);
    return text;
}

// A message with a 16-bit code at 20 to the reprogramming task.
inline void UpdateCardPost(std::uint32_t type, std::uint16_t code)
{
    std::uint8_t bytes[24] = {};
    const IPCMessageHeader header{type, sizeof bytes, 0, 0, 0};
    std::memcpy(bytes, &header, sizeof header);
    bytes[20] = static_cast<std::uint8_t>(code);
    bytes[21] = static_cast<std::uint8_t>(code >> 8);
    ASSERT_EQ(MsgQSend(MsgQFindByName(ReprogrammingTask::kQueueName), bytes, sizeof bytes, MSGQ_WAIT_FOREVER), 0);
}

// A format-3 manifest for V_2.14.0 with nine files and a boot file, for
// either personality, and the CRC of its text with ten zeros in its place.
inline void WriteDisplayUpdateCard(const std::filesystem::path& card)
{
    std::string display = "PayloadVersion=\"V_2.14.0\"\r\nMinHardwareVersion=\"0x\"\r\nMaxHardwareVersion=\"0xzz\"\r\n";
    const std::string boot = "boot file of V_2.14.0";
    testsupport::WriteFileBytes(card / "BOOT" / "launcher.lnk", boot);
    display += "BootFile=\"BOOT\\\\launcher.lnk\"\r\nBootFileCRC=" + std::to_string(testsupport::ReferenceCrc32(boot, 0xFFFFFFFFu)) + "\r\n";
    display += "NumNORFiles=1\r\nNORFile=\"nk.bin\"\r\nNumNANDFiles=9\r\n";
    for (int n = 1; n <= 9; ++n) {
        const std::string name = "V_2.14.0\\Bin\\part" + std::to_string(n) + ".dat";
        const std::string content = "part " + std::to_string(n) + std::string(1000u * n, char('A' + n));
        testsupport::WriteFileBytes(card / "V_2.14.0" / "Bin" / ("part" + std::to_string(n) + ".dat"), content);
        display += "File" + std::to_string(n) + "=" + UpdateCardQuoted(name) + "\r\nFileCRC" + std::to_string(n) + "=" +
                   std::to_string(testsupport::ReferenceCrc32(content, 0xFFFFFFFFu)) + "\r\n";
    }
    testsupport::WriteFileBytes(card / "ManifestFile.sdm",
                                UpdateCardManifest("[KX3B]\r\n" + display + "[ZQDA]\r\n" + display));
}

// A header of version 978 with its version 8 extension, the marker
// and the data; the fields of the controller below.
inline std::string UpdateCardPreppedFile(const std::string& data)
{
    std::string h(152, '\0');
    auto u16 = [&](std::size_t at, std::uint32_t v) {
        h[at] = char(v & 0xFF);
        h[at + 1] = char((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::size_t at, std::uint32_t v) {
        u16(at, v & 0xFFFF);
        u16(at + 2, v >> 16);
    };
    auto text = [&](std::size_t at, const std::string& t) { h.replace(at, t.size(), t); };
    u32(0, 978);
    text(18, "02.10");
    text(38, "00010");
    u16(56, 8);
    h[58] = char(0x1C);
    h[59] = 1;
    text(64, "Combine controller");
    text(94, "EXT_PREP");
    text(102, "00090");
    text(108, "NONE ");
    text(114, "NONE ");
    u16(120, 152);
    u16(122, 8);
    u16(126, 1);
    u32(128, static_cast<std::uint32_t>(data.size()));
    u32(132, static_cast<std::uint32_t>(data.size()));
    u16(136, 16);
    h[138] = 1;
    return h + "\r\n$\r\n" + data;
}


// A card with the prepped file of the controller at 0x1C and its target
// file.
inline void WriteControllerUpdateCard(const std::filesystem::path& card, const std::string& image)
{
    testsupport::WriteFileBytes(card / "PF" / "combine.prp", UpdateCardPreppedFile(image));
    testsupport::WriteFileBytes(card / "PROGRAMS" / "Target.txt", "1C Talvor Combine\r\n");
    testsupport::WriteFileBytes(
        card / "ManifestFile.sdm",
        UpdateCardManifest("[PF]\r\nNumPFAppFiles=1\r\nPFAppFile1=" + UpdateCardQuoted("PF\\combine.prp") +
                           "\r\nNumPFLangFiles=0\r\n"));
}
