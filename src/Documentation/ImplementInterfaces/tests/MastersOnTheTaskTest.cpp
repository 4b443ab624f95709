// The task with the families the program creates, a simulated seeding
// controller and multi-section air cart answering them over a frame pipe:
// both become equipment, the cart through the model its master registered
// with the task's manager, and a cart that falls silent leaves it again. A
// rate-controller family's frames with values out of their ranges reach the
// task and leave it running.
#include "TaskFixture.hpp"

#include "CAN_Implements/CAN_AirCart.hpp"
#include "CAN_Implements/CAN_AirCart_Master.hpp"
#include "CAN_Implements/CAN_KRC_Master.hpp"
#include "CAN_Implements/CAN_KRC_Sprayer.hpp"
#include "TestSupport/ImplementPeers/ImplementPeerPipe.hpp"
#include "ImplementModel/ImplementInterfacesDataObjectReader.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"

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
    // A frame of the rate-controller family's controller, as the bus hands
    // it to the task.
    void FromRateController(const Payload& data, std::uint8_t length = 8)
    {
        testsupport::PeerFrame frame;
        frame.source = RateControllerPeer::RATE_CONTROLLER_ADDRESS;
        frame.destination = 0xD2;
        frame.length = length;
        frame.data = data;
        Process(ImplementPeerPipe::AsReceived(frame));
    }
    void StructureFromRateController(std::uint8_t set, std::vector<std::uint8_t> data)
    {
        for (const testsupport::StructureFrame& frame : testsupport::StructureFrames(set, std::move(data)))
            FromRateController(frame.data, frame.length);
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

// Each value the controller could send out of its range would otherwise stop
// the task's thread or read past the structure: every such frame is dropped
// with its line, the task goes on and the mode still becomes equipment with
// the sections its layout carries.
TEST_F(MastersOnTheTask, TheRateControllerFamilysFramesOutOfRangeLeaveTheTaskRunning)
{
    Start();
    Run(ImplementManager::DETECTION_DELAY_MS);
    ASSERT_NE(Manager().GetKrcMaster(), nullptr);
    CAN_KRC_Sprayer& sprayer = Manager().GetKrcMaster()->GetModel(0);
    FromRateController({0x4B, 1, 10, 0, 0x5A, 1, 0x02, 0xFF});
    ASSERT_TRUE(Listed(sprayer)) << History();
    FromRateController({0x4B, 2, 0, 0x02, 0xFF, 0, 0xFF, 0});
    FromRateController({0x4B, 4, 1, 0x11, 0xB8, 0x0B, 0, 0});

    struct Case {
        const char* what;
        Payload frame;
        const char* line;
    };
    const Case cases[] = {
        {"width unit 3", {0x4B, 3, 0, 0, 120, 0, 0, 3}, "ERROR - CAN_KRC_Sprayer - width unit 3 dropped"},
        {"extension of meter 0", {0x4B, 6, 0, 1, 0, 0, 0, 0},
         "ERROR - CAN_KRC_Sprayer - meter configuration extension of meter 0, capability 1 dropped"},
        {"capability 0", {0x4B, 6, 1, 0, 0, 0, 0, 0},
         "ERROR - CAN_KRC_Sprayer - meter configuration extension of meter 1, capability 0 dropped"},
        {"capability 3", {0x4B, 6, 1, 3, 0, 0, 0, 0},
         "ERROR - CAN_KRC_Sprayer - meter configuration extension of meter 1, capability 3 dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FromRateController(c.frame);
        EXPECT_NE(History().find(c.line), std::string::npos) << History();
    }
    EXPECT_EQ(sprayer.SecondWidth.GetSourceValue(), 0.0);
    EXPECT_EQ(History().find("Rx capability"), std::string::npos) << History();

    // Twelve sections announced, two carried.
    std::vector<std::uint8_t> layout = {1, 1, 1, 12};
    for (int i = 0; i < 2; ++i)
        layout.insert(layout.end(), {0xB8, 0x0B, 0, 0, 0, 0, 0, 0});
    StructureFromRateController(0x4B, layout);
    EXPECT_NE(History().find("ERROR - CAN_KRC_Sprayer - section layout of meter 1 announces 12 sections and holds 2"),
              std::string::npos)
        << History();

    ASSERT_TRUE(sprayer.Configured) << History();
    // The next rate cycle publishes the equipment.
    FDSRRunTimeDataObject runTime(m_configPart);
    MBCRateDataObject rates(nullptr, m_ratePart);
    SendRuntimeRequest(runTime);
    SendRates(rates);
    Run(ImplementManager::RATE_DELAY_MS);
    const auto equipment = LastEquipment();
    ASSERT_EQ(equipment.count(16), 1u) << History();
    EXPECT_EQ(equipment.at(16), (std::pair<std::size_t, std::size_t>{1, 2}));
}
