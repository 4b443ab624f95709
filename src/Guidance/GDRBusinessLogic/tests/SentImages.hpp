#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BusinessLogicBench.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"

// The records the business logic's senders put on the wire, typed from their
// layouts, so that a mode object's test can state what it expects in order:
// destination and every byte.
namespace gdrbltest {

using Bytes = std::vector<std::uint8_t>;
using Task = GDRBusinessLogicTask;

struct Sent {
    std::uint32_t client;
    Bytes image;
};

class ImageBuilder {
public:
    ImageBuilder(std::uint32_t type, std::uint32_t length) : m_bytes(length, 0)
    {
        Put(0, type);
        Put(4, length);
    }
    template <typename T>
    ImageBuilder& Put(std::size_t offset, T value)
    {
        EXPECT_LE(offset + sizeof(T), m_bytes.size());
        if (offset + sizeof(T) <= m_bytes.size())
            std::memcpy(m_bytes.data() + offset, &value, sizeof(T));
        return *this;
    }
    operator Bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// ---- To the user interface ("UIKX3Task", entry 7) ----

inline Sent UIBool(std::uint32_t type, std::uint32_t event, bool value)
{
    return {Task::CLIENT_UI, ImageBuilder(type, 40).Put(20, event).Put<std::uint8_t>(32, value ? 1 : 0)};
}
inline Sent UIUInt8(std::uint32_t event, std::uint8_t value)
{
    return {Task::CLIENT_UI, ImageBuilder(MT_GDR_UI_UPDATE, 40).Put(20, event).Put(32, value)};
}
inline Sent UIUInt16(std::uint32_t event, std::uint16_t value)
{
    return {Task::CLIENT_UI, ImageBuilder(MT_GDR_UI_UPDATE, 40).Put(20, event).Put(32, value)};
}
inline Sent UIFloat(std::uint32_t type, std::uint32_t event, double value)
{
    return {Task::CLIENT_UI, ImageBuilder(type, 40).Put(20, event).Put(32, value)};
}
inline Sent UIFault(std::uint32_t type, std::uint32_t code, std::uint8_t state)
{
    return {Task::CLIENT_UI,
            ImageBuilder(type, 40).Put<std::uint32_t>(20, UI_FAULT_MESSAGE).Put(24, code).Put(32, state)};
}
inline Sent UIShiftState(std::uint32_t state)
{
    return {Task::CLIENT_UI, ImageBuilder(MT_GDR_UI_UPDATE, 48).Put<std::uint32_t>(20, UI_SHIFT_STATE).Put(24, state)};
}
inline Sent UILargeShift(double value, std::uint8_t flag)
{
    return {Task::CLIENT_UI,
            ImageBuilder(MT_GDR_UI_UPDATE, 48).Put<std::uint32_t>(20, UI_LARGE_SHIFT_VALUE).Put(24, value).Put(32, flag)};
}
inline Sent UIExitCode(std::uint32_t code)
{
    return {Task::CLIENT_UI,
            ImageBuilder(MT_GDR_UI_UPDATE, 48).Put<std::uint32_t>(20, UI_RVX_EXIT_CODE_MESSAGE).Put(24, code)};
}
inline Sent UILateralError(double error)
{
    return {Task::CLIENT_UI,
            ImageBuilder(MT_GDR_UI_UPDATE, 48).Put<std::uint32_t>(20, UI_LATERAL_TRACK_ERROR).Put(24, error)};
}
// The turn predictor's page.
inline Sent UITurnPredictor(std::uint32_t event, bool value)
{
    return UIBool(MT_GDR_UI_UPDATE_TURNPREDICTOR_COMP, event, value);
}
// A guidance status code to the user interface's second association, without waiting.
inline Sent Status(std::uint32_t code, std::uint8_t value)
{
    return {Task::CLIENT_UI_STATUS, ImageBuilder(MT_GUIDANCE_STATUS, 40).Put(20, code).Put(24, value)};
}

// ---- Value messages to any entry ----

inline Sent ToBool(std::uint32_t client, std::uint32_t type, bool value)
{
    return {client, ImageBuilder(type, 24).Put<std::uint8_t>(20, value ? 1 : 0)};
}
inline Sent ToUInt8(std::uint32_t client, std::uint32_t type, std::uint8_t value)
{
    return {client, ImageBuilder(type, 24).Put(20, value)};
}
inline Sent ToUInt32(std::uint32_t client, std::uint32_t type, std::uint32_t value)
{
    return {client, ImageBuilder(type, 24).Put(20, value)};
}
inline Sent ToFloat(std::uint32_t client, std::uint32_t type, double value)
{
    return {client, ImageBuilder(type, 32).Put(24, value)};
}
inline Sent ToEvent(std::uint32_t client, std::uint32_t type) { return {client, ImageBuilder(type, 44)}; }

// ---- Curve recording ----

// MT_CURVED_TRACK_RECORD_STATUS, to map support and then to track and error.
inline std::vector<Sent> RecordStateSent(std::uint32_t state)
{
    return {ToUInt32(Task::CLIENT_MAP_SUPPORT, MT_CURVED_TRACK_RECORD_STATUS, state),
            ToUInt32(Task::CLIENT_TRACK_ERROR, MT_CURVED_TRACK_RECORD_STATUS, state)};
}
// A mode's answer to a recording request on its page.
inline Sent RecordStateAnswer(std::uint32_t page, std::uint32_t event, std::uint32_t status)
{
    return {Task::CLIENT_UI, ImageBuilder(page, 40).Put(20, event).Put(24, status)};
}

// What was journalled, accepted or not, against what was expected.
inline void ExpectSent(const std::vector<SentRecord>& sent, const std::vector<Sent>& expected)
{
    EXPECT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < sent.size() && i < expected.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i));
        EXPECT_EQ(sent[i].client, expected[i].client);
        if (sent[i].bytes == expected[i].image)
            continue;
        std::uint32_t type = 0;
        std::uint32_t event = 0;
        if (sent[i].bytes.size() >= 24) {
            std::memcpy(&type, sent[i].bytes.data(), 4);
            std::memcpy(&event, sent[i].bytes.data() + 20, 4);
        }
        ADD_FAILURE() << "type 0x" << std::hex << type << " word 20 " << std::dec << event << " differs";
    }
    for (std::size_t i = expected.size(); i < sent.size(); ++i) {
        std::uint32_t type = 0;
        std::memcpy(&type, sent[i].bytes.data(), 4);
        ADD_FAILURE() << "unexpected message " << i << " of type 0x" << std::hex << type;
    }
}
inline void ExpectSent(const BusinessLogicBench& bench, const std::vector<Sent>& expected)
{
    ExpectSent(bench.Sent(), expected);
}

// One recording request of a table: whether it changes the state (and so
// sends it) and the state after it.
struct RecordStep {
    const char* name;
    std::uint32_t event;
    bool sendsState;
    std::uint32_t state;
};

// Posts each step's request and expects the state sent when it changes, then
// the page's answer 0, and nothing else.
inline void ExpectRecordSteps(BusinessLogicBench& bench, std::uint32_t page, const std::vector<RecordStep>& steps,
                              const std::function<void(std::uint32_t)>& post,
                              const std::function<std::uint32_t()>& state)
{
    for (const RecordStep& step : steps) {
        SCOPED_TRACE(step.name);
        post(step.event);
        std::vector<Sent> expected;
        if (step.sendsState)
            expected = RecordStateSent(step.state);
        expected.push_back(RecordStateAnswer(page, step.event, 0));
        ExpectSent(bench, expected);
        EXPECT_EQ(state(), step.state);
        bench.Clear();
    }
}

}  // namespace gdrbltest
