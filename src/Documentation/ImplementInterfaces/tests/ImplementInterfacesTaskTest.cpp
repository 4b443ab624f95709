#include "TaskFixture.hpp"

#include "CANController/CANFrame.hpp"
#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "IPC/IPCLog.hpp"
#include "ISO11783/ISOStack.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "RS232PortControl/RS232Messages.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

#include <cstring>
#include <mutex>

namespace {

struct Frame {
    std::uint8_t source;
    std::uint8_t pduSpecific;
    std::uint32_t pgn;
    Bytes data;
};

CANFrame ToCANFrame(const Frame& f)
{
    CANFrame frame{};
    frame.sourceAddress = f.source;
    frame.pduSpecific = f.pduSpecific;
    frame.pduFormat = static_cast<std::uint8_t>(f.pgn >> 8);
    frame.priorityPage = 6 << 2;
    frame.dataLength = static_cast<std::uint32_t>(f.data.size());
    frame.pgn = f.pgn;
    if (!f.data.empty())
        std::memcpy(frame.data, f.data.data(), std::min<std::size_t>(f.data.size(), 8));
    return frame;
}

class ImplementInterfacesTaskTest : public TaskFixture {
protected:
    std::vector<Bytes> Forwarded() { return Drain(TaskQueue()); }

    // Sends a frame on the implement bus as a controller would and waits
    // until the stack has passed it to its receivers.
    void FromBus(std::uint32_t id, std::initializer_list<std::uint8_t> data)
    {
        VirtualCanPeer peer(1);
        peer.Send(id, data);
        ASSERT_TRUE(ISOTheStack().WaitForPasses(2));
        CANControllerSettle();
    }
};

} // namespace

// Which frames of the seven PGNs reach the task: the display's own address
// always, a few sources with any data, others only with their command byte.
TEST_F(ImplementInterfacesTaskTest, TheCallbackPassesOnlyTheFramesAnImplementWants)
{
    struct Case {
        const char* what;
        Frame frame;
        bool forwarded;
    };
    const Case cases[] = {
        {"0x61 set from the harvest monitor to the display", {0xD3, 0xD2, 0xEF00, {0x4B, 1, 9}}, true},
        {"0x61 set from the harvest monitor to another", {0xD3, 0x80, 0xEF00, {0x4B, 1, 9}}, false},
        {"0x60 set from the harvest monitor to another", {0xD3, 0x80, 0xEF00, {0x4F, 5, 0}}, true},
        {"global 0xFFFF with 0x11", {0x55, 0xFF, 0xFFFF, {0x11, 2}}, true},
        {"global 0xFFFF with another command", {0x55, 0xFF, 0xFFFF, {0x12, 2}}, false},
        {"global 0xFFFF from the air cart", {0xC4, 0xFF, 0xFFFF, {0x12}}, true},
        {"global 0xFFFF from 0xB0", {0xB0, 0xFF, 0xFFFF, {0x00}}, true},
        {"0xF6 with 0x09", {0xF6, 0x80, 0xEF00, {0x09}}, true},
        {"0xF6 with 0x08", {0xF6, 0x80, 0xEF00, {0x08}}, false},
        {"0x17 with 0x66", {0x17, 0xFE, 0xFFFE, {0x66}}, true},
        {"0xEA with 0xEE", {0xEA, 0xD2, 0xEFD2, {0xEE}}, true},
        {"0x31 with 0x22", {0x31, 0xFA, 0xFFFA, {0x22}}, true},
        {"0x31 with 0x23", {0x31, 0xFA, 0xFFFA, {0x23}}, false},
        {"0xF3 with 0x45", {0xF3, 0x80, 0xEF00, {0x45}}, true},
        {"forage harvester status", {0x55, 0x17, 0xFF17, {0}}, true},
        {"fuel rate", {0x00, 0xF2, 0xFEF2, {0}}, true},
        {"no data from a listed source", {0xF6, 0x80, 0xEF00, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CANFrame frame = ToCANFrame(c.frame);
        EXPECT_EQ(ImplementFrameWanted(frame, frame.data), c.forwarded);
        ImplementInterfacesTask::ISORxCallBack(frame.data, &frame);
        EXPECT_EQ(Forwarded().size(), c.forwarded ? 1u : 0u);
    }

    CANFrame tooLong = ToCANFrame({0xC4, 0xD2, 0xEF00, {1, 2, 3, 4, 5, 6, 7, 8}});
    tooLong.dataLength = 9;
    ImplementInterfacesTask::ISORxCallBack(tooLong.data, &tooLong);
    EXPECT_TRUE(Forwarded().empty());
}

TEST_F(ImplementInterfacesTaskTest, AForwardedFrameIsTheFortyFourByteRecord)
{
    Start();
    Drain(TaskQueue());
    // Priority 6, proprietary A from the harvest monitor to the display.
    FromBus(0x18EFD2D3, {0x4B, 0x01, 0x09, 0x00, 0x11, 0x22, 0x33, 0x44});
    std::uint8_t buffer[ImplementInterfacesTask::MAX_MESSAGE_SIZE];
    const int n = MsgQReceive(TaskQueue(), buffer, sizeof buffer, 5000);
    ASSERT_EQ(n, 44);
    const std::uint32_t sender = ImplementInterfacesTask::GetISOClientQueue();
    const Bytes expected = {
        0x06, 0x00, 0x02, 0x02, 44, 0, 0, 0, 0, 0, 0, 0,                                     // type, length, time
        std::uint8_t(sender), std::uint8_t(sender >> 8), std::uint8_t(sender >> 16), std::uint8_t(sender >> 24),
        0, 0, 0, 0,                                                                           // reserved
        6, 0, 0xEF, 0xD2, 0xD3, 0, 0, 0,                                                      // identifier
        0x00, 0xEF, 0x00, 0x00,                                                               // PGN
        8, 0x4B, 0x01, 0x09, 0x00, 0x11, 0x22, 0x33, 0x44, 0, 0, 0,                           // data
    };
    EXPECT_EQ(Bytes(buffer, buffer + n), expected);
}

TEST_F(ImplementInterfacesTaskTest, NoFrameIsForwardedWhileStoppedAndDetectionWaitsForTheNextStart)
{
    Start();
    Stop();
    Drain(TaskQueue());
    FromBus(0x18EFD2D3, {0x4F, 0x05});
    // The stack has handed the frame to every receiver that wanted it; none
    // did, so the queue stays empty however long one looks.
    EXPECT_TRUE(Forwarded().empty());
    EXPECT_FALSE(Manager().GetDetectionTimer().IsRunning());
    Advance(ImplementManager::DETECTION_DELAY_MS);
    EXPECT_FALSE(Manager().IsDetectionEnabled());

    Start();
    EXPECT_TRUE(Manager().GetDetectionTimer().IsRunning());
    Advance(ImplementManager::DETECTION_DELAY_MS);
    EXPECT_TRUE(Manager().IsDetectionEnabled());
    FromBus(0x18EFD2D3, {0x4F, 0x05});
    std::uint8_t buffer[ImplementInterfacesTask::MAX_MESSAGE_SIZE];
    EXPECT_EQ(MsgQReceive(TaskQueue(), buffer, sizeof buffer, 5000), 44);
}

// Each message type reaches its handler; the implement shows which.
TEST_F(ImplementInterfacesTaskTest, EveryMessageReachesItsHandler)
{
    RecordingImplement& implement = AddRecording();
    implement.Configured = true;
    const std::uint32_t id = implement.ImplementId;
    const auto word = [](std::uint32_t w) {
        return Bytes{std::uint8_t(w), std::uint8_t(w >> 8), std::uint8_t(w >> 16), std::uint8_t(w >> 24)};
    };
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    float off = 0.5f, on = 1.25f;
    Bytes times(8);
    std::memcpy(times.data(), &off, 4);
    std::memcpy(times.data() + 4, &on, 4);
    ImplementCANMessage can{};
    can.Header = {MT_IMPLEMENT_CAN_MESSAGE, 44, 0, 0, 0};
    can.SourceAddress = 0xE1;
    can.DataLength = 2;
    can.Data[0] = 0x4F;
    const auto* canBytes = reinterpret_cast<const std::uint8_t*>(&can);
    MBCRateDataObject rates(nullptr, m_ratePart);

    struct Case {
        const char* what;
        Bytes message;
        std::string call;
    };
    const Case cases[] = {
        {"current setup data", Message(0x02010009, {}, 32), "OnSetupDataChange 33619977"},
        {"cut width change", Message(0x02010037, {0, 0, 0, 0}), "OnSetupDataChange 33620023"},
        {"serial data", Message(MT_RS232_DATA, join({word(1), {3, 0, 'a', 'b', 'c'}})), "HandleRS232Message 3"},
        {"unit system", Message(MT_UOM_SYSTEM_CHANGE, {'u', 'm', 's', 'M', 'e', 't', 'r', 'i', 'c'}, 72),
         "SetUnitSystem umsMetric notify"},
        {"implement frame", Bytes(canBytes, canBytes + sizeof can), "HandleCANMessage"},
        {"selected crop", Message(MT_SELECTED_CROP, {1}), "OnSelectedCrop"},
        {"section command", Message(MT_BSC_SECTION_COMMAND, join({word(id), word(9), {2, 1, 1, 0}}), 96),
         "HandleSectionCommand"},
        {"look-ahead times", Message(MT_BSC_LOOK_AHEAD_TIMES, join({word(id), times})),
         "SetLookAheadTimes 0.500000 1.250000"},
        {"section control state", Message(MT_BSC_SECTION_CONTROL_STATE, word(1)), "OnSectionControlStateChange"},
        {"timer of the implement", Message(MT_TIMER_EXPIRED, word(77777)), "OnTimer 77777"},
        {"rate data", {}, "ApplyPrescriptionRates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        implement.Calls.clear();
        if (c.message.empty())
            SendRates(rates);
        else
            ProcessBytes(c.message);
        EXPECT_TRUE(implement.Called(c.call)) << (implement.Calls.empty() ? "" : implement.Calls.front());
    }
    ASSERT_EQ(implement.Frames.size(), 1u);
    EXPECT_EQ(implement.Frames[0].GetSourceAddress(), 0xE1);
    EXPECT_EQ(implement.Frames[0].GetByte(0), 0x4F);

    ProcessBytes(Message(MT_SELECTED_TURNOUT, {1, 2}));
    ASSERT_NE(LastCotton(), nullptr);
    EXPECT_TRUE(LastCotton()->Called("OnDocumentationNotice 33685549"));

    ProcessBytes(Message(MT_RECORDING_ENABLED, {3}));
    EXPECT_EQ(ImplementModelGetRecordingSourceState(), 3);
    ProcessBytes(Message(MT_RECORDING_ENABLED, {0}));
    EXPECT_EQ(ImplementModelGetRecordingSourceState(), 0);
}

TEST_F(ImplementInterfacesTaskTest, APortAssignmentGoesOnToFieldDocumentationUnchanged)
{
    const Bytes assignment = Message(MT_RS232_PORT_ASSIGNMENT, {2, 0, 0, 0, 1, 0, 0, 0}, 28);
    ProcessBytes(assignment);
    const std::vector<Bytes> sent = ToFieldDocumentation();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], assignment);
}

TEST_F(ImplementInterfacesTaskTest, MessagesWithoutEffectChangeNothingAndAnUnknownOneIsLogged)
{
    Start();
    RecordingImplement& implement = AddRecording();
    Drain(m_consumer);
    std::mutex lock;
    std::vector<std::string> lines;
    IPCSetLogObserver([&](std::string_view, std::string_view line) {
        std::lock_guard guard(lock);
        lines.emplace_back(line);
    });
    for (std::uint32_t type : {0x02010040u, 0x02010077u, 0x02020037u})
        ProcessBytes(Message(type, {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(implement.Calls.empty());
    EXPECT_TRUE(Published().empty());
    EXPECT_TRUE(ToFieldDocumentation().empty());
    {
        std::lock_guard guard(lock);
        EXPECT_TRUE(lines.empty());
    }

    ProcessBytes(Message(0x02010028, {1}));
    IPCSetLogObserver({});
    std::lock_guard guard(lock);
    EXPECT_EQ(lines, std::vector<std::string>{"IPCTaskBase: Unknown message type 2010028"});
}
