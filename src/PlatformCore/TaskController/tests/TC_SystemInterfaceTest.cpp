// The engine's system interface with the task stood in by a recorder: what
// goes to the bus and to the consumers, the timer table and the debug lines.
#include "ISOBUSHandler/ISOProcessDataMessage.hpp"
#include "ISOBUSHandler/TC_Messages.hpp"
#include "TaskController/TC_SystemInterfaceForTCE.hpp"
#include "TaskController/TCE_ProcessDataMessages.hpp"
#include "TestSupport/OutputCapture.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class RecordingTask : public TC_SystemInterfaceTask {
public:
    std::uint32_t TimerQueueId() const override { return queue; }
    void SendToBus(const ISOProcessDataMessage& message) override
    {
        sent.push_back(Bytes(message.GetData(), message.GetData() + message.dataLength));
        destinations.push_back(message.destination);
        priorities.push_back(message.priority);
        pgns.push_back(message.pgn);
    }
    void PublishToConsumers(void* message) override
    {
        IPCMessageHeader header;
        std::memcpy(&header, message, sizeof header);
        const auto* bytes = static_cast<const std::uint8_t*>(message);
        published.push_back(Bytes(bytes, bytes + header.MessageLength));
    }

    std::uint32_t queue = 0;
    std::vector<Bytes> sent;
    std::vector<std::uint8_t> destinations;
    std::vector<std::uint32_t> priorities, pgns;
    std::vector<Bytes> published;
};

// A request for the value of DDI 0x0074 of element 1, to a node index.
TCE_PDM_DDIValueRequest Request(std::uint8_t destination)
{
    TCE_PDM_DDIValueRequest message;
    message.SetDestination(destination);
    message.SetElementNumber(1);
    message.SetDDI(0x0074);
    message.SetRequestValue();
    return message;
}

std::uint32_t Le(const Bytes& b, std::size_t at, std::size_t width)
{
    std::uint32_t v = 0;
    for (std::size_t i = width; i-- > 0;)
        v = v << 8 | b[at + i];
    return v;
}

TEST(TCSystemInterface, BeforeTheTaskIsGivenNothingIsDone)
{
    TC_SystemInterfaceForTCE system;
    RecordingTask task;
    testsupport::OutputCapture capture;
    auto request = Request(3);
    system.SendMessage(&request);
    EXPECT_FALSE(system.ControlTimer(true, 2, 2000, true));
    EXPECT_FALSE(system.ControlTimer(true, 1, 200, true));
    system.PublishEngine();
    system.ReportActivationFailure(3, 4, 1, 2);
    EXPECT_EQ(system.TimerCount(), 0u);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_TRUE(task.sent.empty());
    EXPECT_TRUE(task.published.empty());
}

TEST(TCSystemInterface, MessagesGoToTheirNodeAndNoneToNodeNone)
{
    TC_SystemInterfaceForTCE system;
    RecordingTask task;
    system.SetTask(&task, nullptr);
    testsupport::OutputCapture capture;
    auto none = Request(254);
    system.SendMessage(&none);
    EXPECT_TRUE(task.sent.empty());
    EXPECT_EQ(capture.Text(), "");

    auto request = Request(7);
    system.SendMessage(&request);
    ASSERT_EQ(task.sent.size(), 1u);
    Bytes built(8);
    ASSERT_EQ(request.Build(built.data()), 0);
    EXPECT_EQ(task.sent[0], built);
    EXPECT_EQ(Bytes(built.begin(), built.begin() + 4), (Bytes{0x12, 0x00, 0x74, 0x00}));
    EXPECT_EQ(task.destinations[0], 7);
    EXPECT_EQ(task.priorities[0], 3u);
    EXPECT_EQ(task.pgns[0], 0xCB00u);
}

TEST(TCSystemInterface, DebugCodesPrintWithTheirDescription)
{
    TC_SystemInterfaceForTCE system;
    const struct {
        int code;
        const char* line;
    } cases[] = {
        {0, "Task Controller Engine Debug Code: 0: Description: \n"},
        {1, "Task Controller Engine Debug Code: 1: Description: System is out of memory\n"},
        {2, "Task Controller Engine Debug Code: 2: Description: System not ready to process input events\n"},
        {13, "Task Controller Engine Debug Code: 13: Description: Unknown error occurred\n"},
        {14, "Task Controller Engine Debug Code: 14: Description: \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        testsupport::OutputCapture capture;
        system.ReportDebugCode(c.code, nullptr);
        EXPECT_EQ(capture.Text(), c.line);
    }
}

TEST(TCSystemInterface, AnUnknownNodeHasEveryNameFieldAtItsMaximum)
{
    TC_SystemInterfaceForTCE system;
    TCE_NameFields name;
    system.GetNameFields(254, &name);
    EXPECT_EQ(name.selfConfigurable, 1);
    EXPECT_EQ(name.industryGroup, 7);
    EXPECT_EQ(name.deviceClassInstance, 15);
    EXPECT_EQ(name.deviceClass, 127);
    EXPECT_EQ(name.function, 255);
    EXPECT_EQ(name.functionInstance, 31);
    EXPECT_EQ(name.ecuInstance, 7);
    EXPECT_EQ(name.manufacturerCode, 2047);
    EXPECT_EQ(name.identityNumber, 0x1FFFFFu);
    EXPECT_EQ(system.GetAddress(254), 254);
}

TEST(TCSystemInterface, ARefusedPoolIsPublishedIn40Bytes)
{
    TC_SystemInterfaceForTCE system;
    RecordingTask task;
    system.SetTask(&task, nullptr);
    // The unknown node's NAME: every field at its maximum.
    system.ReportActivationFailure(254, 0x04, 0x1234, 0xBEEF);
    ASSERT_EQ(task.published.size(), 1u);
    const Bytes& m = task.published[0];
    ASSERT_EQ(m.size(), 40u);
    EXPECT_EQ(Le(m, 0, 4), 0x0204003Eu);
    EXPECT_EQ(Le(m, 4, 4), 40u);
    EXPECT_EQ(m[20], 7) << "industry group";
    EXPECT_EQ(m[21], 0);
    EXPECT_EQ(Le(m, 22, 2), 2047u) << "manufacturer code";
    EXPECT_EQ(Le(m, 24, 4), 0x1FFFFFu) << "identity number";
    EXPECT_EQ(m[28], 127) << "device class";
    EXPECT_EQ(Le(m, 29, 3), 0u);
    EXPECT_EQ(Le(m, 32, 4), 4u) << "object-pool error";
    EXPECT_EQ(Le(m, 36, 2), 0x1234u) << "parent";
    EXPECT_EQ(Le(m, 38, 2), 0xBEEFu) << "faulting object";
}

TEST(TCSystemInterface, TheEngineIsPublishedAsAPointer)
{
    TC_SystemInterfaceForTCE system;
    RecordingTask task;
    auto* engine = reinterpret_cast<TCE_Interface*>(0x1234568);
    system.SetTask(&task, engine);
    system.PublishEngine();
    ASSERT_EQ(task.published.size(), 1u);
    ASSERT_EQ(task.published[0].size(), sizeof(TCPointerMessage));
    EXPECT_EQ(Le(task.published[0], 0, 4), MT_TC_ENGINE_AVAILABLE);
    TCE_Interface* got = nullptr;
    std::memcpy(&got, task.published[0].data() + 20, sizeof got);
    EXPECT_EQ(got, engine);
}

}  // namespace
