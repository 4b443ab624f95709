// The task with the families the program creates, a simulated seeding
// controller and multi-section air cart answering them over a frame pipe:
// both become equipment, the cart through the model its master registered
// with the task's manager, and a cart that falls silent leaves it again.
#include "TaskFixture.hpp"

#include "CAN_Implements/CAN_AirCart.hpp"
#include "CAN_Implements/CAN_AirCart_Master.hpp"
#include "CAN_Implements/CAN_KRC_Master.hpp"
#include "ImplementInterfaces/sim/ImplementPeerPipe.hpp"
#include "ImplementModel/ImplementInterfacesDataObjectReader.hpp"
#include "ImplementModel/ImplementModel.hpp"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

using testsupport::ImplementPeerPipe;
using testsupport::RateControllerPeer;
using Payload = ImplementPeerPipe::Payload;

class MastersOnTheTask : public TaskFixture {
protected:
    ImplementCreationTable CreationTable() const override
    {
        ImplementCreationTable table = RecordingCreationTable();
        table.families = DefaultImplementCreationTable().families;
        return table;
    }
    void SetUp() override
    {
        m_pipe = std::make_unique<ImplementPeerPipe>();
        TaskFixture::SetUp();
    }
    void TearDown() override
    {
        TaskFixture::TearDown();
        m_pipe.reset();
    }
    void Run(std::uint32_t ms)
    {
        for (std::uint32_t t = 0; t < ms; t += kStepMs) {
            Advance(kStepMs);
            m_pipe->Tick(kStepMs);
            m_pipe->Pump([this](const ImplementCANMessage& record) { Process(record); });
        }
    }
    // Equipment type → (meters, sections) of the last implement data
    // published since the last call; empty when none was.
    std::map<std::int32_t, std::pair<std::size_t, std::size_t>> LastEquipment()
    {
        std::map<std::int32_t, std::pair<std::size_t, std::size_t>> last;
        for (const Bytes& m : Published()) {
            std::uint32_t type = 0;
            std::memcpy(&type, m.data(), 4);
            if (type != MT_IMPLEMENT_DATA_OBJECT)
                continue;
            last.clear();
            ImplementInterfacesDataObjectReader reader(m.data());
            for (const FDSREquipmentConfiguration* equipment : reader.GetEquipmentList())
                last[equipment->ImplementType] = {equipment->GetMeterList().size(), equipment->GetSectionList().size()};
        }
        return last;
    }
    bool Listed(const ImplementBase& implement)
    {
        const auto& list = Manager().GetImplementList();
        return std::find(list.begin(), list.end(), &implement) != list.end();
    }

    static constexpr std::uint32_t kStepMs = 100;
    std::unique_ptr<ImplementPeerPipe> m_pipe;
};

} // namespace

TEST_F(MastersOnTheTask, ASeedingControllerAndAnAirCartBecomeEquipmentAndASilentCartLeaves)
{
    constexpr std::uint32_t kSilentAfter = ImplementManager::DETECTION_DELAY_MS + 3000;
    m_pipe->AddController({.family = RateControllerPeer::Family::Seeding});
    m_pipe->AddController({.family = RateControllerPeer::Family::AirCartMulti, .meters = 3, .silentAfterMs = kSilentAfter});
    Start();
    ASSERT_NE(Manager().GetAirCartMaster(), nullptr);
    ASSERT_NE(Manager().GetKrcMaster(), nullptr);
    CAN_AirCart_Master& master = *Manager().GetAirCartMaster();
    CAN_AirCart& cart = master.GetModel(CAN_AirCart_Master::MULTI_SECTION);
    Run(ImplementManager::DETECTION_DELAY_MS);
    ASSERT_TRUE(Manager().IsDetectionEnabled());
    ASSERT_TRUE(Listed(cart));
    EXPECT_FALSE(Listed(master.GetModel(CAN_AirCart_Master::SINGLE_SECTION)));
    EXPECT_TRUE(cart.Configured);
    const auto equipment = LastEquipment();
    EXPECT_EQ(equipment.count(5), 1u);
    EXPECT_EQ(equipment.at(5), (std::pair<std::size_t, std::size_t>{3, 0}));
    EXPECT_EQ(equipment.at(7), (std::pair<std::size_t, std::size_t>{3, 12}));
    EXPECT_NE(History().find("CAN_AirCart_Master - Add Implement Type:7 Model:1 SW:2"), std::string::npos);

    // Silent, the cart leaves the manager (its own time-out or the master's
    // restart after it) and the next publication is without it.
    Run(3000);
    m_pipe->TakeSentTo(0xC4);
    bool gone = false;
    for (std::uint32_t waited = 0; waited <= 13000 && !gone; waited += kStepMs) {
        Run(kStepMs);
        gone = !Listed(cart);
    }
    ASSERT_TRUE(gone);
    EXPECT_FALSE(cart.Configured);
    Run(ImplementManager::POLL_PERIOD_MS);
    const auto after = LastEquipment();
    EXPECT_EQ(after.count(7), 0u);
    EXPECT_EQ(after.count(5), 1u);
    // The master asks for the cart's machine information again.
    Run(CAN_AirCart_Master::POLL_PERIOD_MS);
    const std::vector<Payload> asked = m_pipe->TakeSentTo(0xC4);
    EXPECT_NE(std::find(asked.begin(), asked.end(), Payload{0x4B, 0x81, 0, 0, 0, 0, 0, 0}), asked.end());
}
