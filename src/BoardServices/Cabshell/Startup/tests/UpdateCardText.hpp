#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "TestSupport/ReferenceCrc.hpp"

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
