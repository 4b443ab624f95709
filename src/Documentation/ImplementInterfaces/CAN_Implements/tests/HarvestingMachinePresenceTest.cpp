// A harvesting machine of the display's maker announces itself: the
// recording source hears that it is connected and whether it records.
#include "CAN_Implements/CAN_FakeCombine.hpp"
#include "FamilyConversation.hpp"
#include "IPC/IPCSimpleDataConsumerParamsList.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"

namespace {

using Payload = FamilyConversation::Payload;

class HarvestingMachinePresence : public FamilyConversation {
protected:
    void SetUp() override
    {
        FamilyConversation::SetUp();
        m_consumer = MsgQCreate(16, 64);
        m_producers.SetQueueId(m_queue);
        m_producers.AddConsumer(m_consumer, MT_IMPLEMENT_CONTROLLER_TYPE, 0);
        m_producers.AddConsumer(m_consumer, MT_IMPLEMENT_RECORDING_COMMAND, 0);
        ImplementModelSetProducers(&m_producers);
    }
    void TearDown() override
    {
        ImplementModelSetProducers(nullptr);
        MsgQDelete(m_consumer);
        FamilyConversation::TearDown();
    }
    // (type, byte 20, byte 21, sender) of each message published since the
    // last call.
    std::vector<std::array<std::uint32_t, 4>> Published()
    {
        std::vector<std::array<std::uint32_t, 4>> out;
        std::uint8_t m[64];
        for (int n; (n = MsgQReceive(m_consumer, m, sizeof m, 0)) > 0;) {
            std::uint32_t type = 0;
            std::uint32_t sender = 0;
            std::memcpy(&type, m, 4);
            std::memcpy(&sender, m + 12, 4);
            out.push_back({type, m[20], m[21], sender});
        }
        return out;
    }
    void Frame(std::uint32_t pgn, std::uint8_t first, std::uint8_t third, std::uint8_t length = 8)
    {
        Receive(0x80, {first, 0, 0, third, 0, 0, 0, 0}, length, pgn);
    }

    std::uint32_t m_consumer = 0;
    IPCSimpleDataConsumerParamsList m_producers;
};

} // namespace

TEST_F(HarvestingMachinePresence, TheFirstFrameAfterAStartNotifiesAndRecordingChangesAreSentOnce)
{
    auto& presence = Make<CAN_FakeCombine>();
    const std::uint32_t controllerType = MT_IMPLEMENT_CONTROLLER_TYPE;
    const std::uint32_t recording = MT_IMPLEMENT_RECORDING_COMMAND;
    const std::uint32_t q = m_queue;
    struct Step {
        const char* name;
        std::uint32_t pgn;
        std::uint8_t first;
        std::uint8_t third;
        std::uint8_t length;
        bool restartBefore;
        std::vector<std::array<std::uint32_t, 4>> published;
    };
    const Step steps[] = {
        {"another group", 0xFEFF, 0x11, 0x04, 8, false, {}},
        {"another first byte", 0xFFFF, 0x12, 0x04, 8, false, {}},
        {"too short for its state", 0xFFFF, 0x11, 0x04, 3, false, {}},
        {"recording", 0xFFFF, 0x11, 0x04, 8, false, {{controllerType, 1, 0, q}, {recording, 1, 0, q}}},
        {"the same again", 0xFFFF, 0x11, 0x04, 8, false, {}},
        {"other bits of byte 3", 0xFFFF, 0x11, 0xF7, 8, false, {}},
        {"after a restart", 0xFFFF, 0x11, 0x04, 8, true, {{controllerType, 1, 0, q}}},
        {"not recording", 0xFFFF, 0x11, 0x08, 8, false, {{recording, 0, 0, q}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.restartBefore) {
            presence.RestartConfiguration();
            EXPECT_FALSE(presence.Configured);
        }
        Frame(step.pgn, step.first, step.third, step.length);
        EXPECT_EQ(Published(), step.published);
    }
    EXPECT_TRUE(presence.Configured);
    EXPECT_FALSE(presence.GetTimer().IsRunning());
}

TEST_F(HarvestingMachinePresence, WithoutTheTaskNothingIsSentAndTheNotificationWaits)
{
    auto& presence = Make<CAN_FakeCombine>();
    ImplementModelSetProducers(nullptr);
    Frame(0xFFFF, 0x11, 0x00);
    EXPECT_TRUE(presence.IsNotificationPending());
    ImplementModelSetProducers(&m_producers);
    Frame(0xFFFF, 0x11, 0x00);
    EXPECT_FALSE(presence.IsNotificationPending());
    EXPECT_EQ(Published(), (std::vector<std::array<std::uint32_t, 4>>{{MT_IMPLEMENT_CONTROLLER_TYPE, 1, 0, m_queue}}));
}
