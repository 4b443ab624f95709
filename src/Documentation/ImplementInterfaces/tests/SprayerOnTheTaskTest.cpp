// The task with the families the program creates, a simulated sprayer
// answering them over a frame pipe, and the documentation objects handed to
// the task as field documentation and map-based control post them.
#include "TaskFixture.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "ImplementModel/ImplementInterfacesDataObjectReader.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "MapLoggingDataObjects/MapLoggingRxPointDataObjectReader.hpp"
#include "TestSupport/ImplementPeers/ImplementPeerPipe.hpp"

#include <cstring>

namespace {

using testsupport::ImplementPeer;
using testsupport::ImplementPeerPipe;
using Payload = ImplementPeerPipe::Payload;

constexpr Payload kRequestAll60 = ImplementPeerPipe::REQUEST_ALL_60;
constexpr Payload kRequestAll61 = ImplementPeerPipe::REQUEST_ALL_61;

class SprayerOnTheTask : public TaskFixture {
protected:
    // The recording rows with the families the program makes.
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
        m_rates = std::make_unique<MBCRateDataObject>(nullptr, m_ratePart);
        // A still receiver: the implement point's speed is the implement's.
        MapLoggingRxPointDataObjectWriter writer(&m_rates->GetRxPoint());
        ASSERT_TRUE(writer.SetNavigationSet(FDSRRuntimeNavigationSet{}));
    }
    void TearDown() override
    {
        TaskFixture::TearDown();
        m_rates.reset();
        m_pipe.reset();
    }

    void PumpFrames()
    {
        m_pipe->Pump([this](const ImplementCANMessage& record) { Process(record); });
    }
    // The task's clock and the peers' on in steps of 100 ms.
    void Run(std::uint32_t ms)
    {
        for (std::uint32_t t = 0; t < ms; t += kStepMs) {
            Advance(kStepMs);
            m_pipe->Tick(kStepMs);
            PumpFrames();
        }
    }
    // Field documentation's configuration for the equipment the task
    // published last.
    void SendCurrentConfiguration()
    {
        m_configuration = std::make_unique<FDSRConfigDataObject>(m_configPart);
        {
            FDSRConfigDataObjectWriter writer(m_configuration.get());
            writer.SetImplementDataRevision(Manager().GetRevision());
        }
        SendConfiguration(*m_configuration);
    }
    // One rate cycle: the run-time request and a rate update, then the
    // task's rate tick.
    std::unique_ptr<FDSRRunTimeDataObject> RateCycle()
    {
        auto runTime = std::make_unique<FDSRRunTimeDataObject>(m_configPart);
        SendRuntimeRequest(*runTime);
        SendRates(*m_rates);
        Run(ImplementManager::RATE_DELAY_MS);
        return runTime;
    }
    // What each implement data object published since the last call says
    // of the sprayer.
    struct Publication {
        bool equipmentStatus = false;
        bool sprayer = false;
        std::size_t meters = 0;
        std::size_t sections = 0;
    };
    std::vector<Publication> Publications()
    {
        std::vector<Publication> out;
        for (const Bytes& m : Published()) {
            std::uint32_t type = 0;
            std::memcpy(&type, m.data(), 4);
            if (type != MT_IMPLEMENT_DATA_OBJECT)
                continue;
            ImplementInterfacesDataObjectReader reader(m.data());
            Publication p;
            p.equipmentStatus = reader.GetChangeCode().IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS);
            for (const FDSREquipmentConfiguration* equipment : reader.GetEquipmentList()) {
                if (equipment->ImplementType != 3)
                    continue;
                p.sprayer = true;
                p.meters = equipment->GetMeterList().size();
                p.sections = equipment->GetSectionList().size();
            }
            out.push_back(p);
        }
        return out;
    }

    static float ImplementSpeed(FDSRRunTimeDataObject& runTime)
    {
        FDSRRunTimeDataObjectReader reader(&runTime);
        FDSRRuntimeNavigationSet set;
        return reader.GetNavigationSet(set) ? set[2].Speed : -1.0f;
    }

    static constexpr std::uint32_t kStepMs = 100;
    std::unique_ptr<ImplementPeerPipe> m_pipe;
    std::unique_ptr<FDSRConfigDataObject> m_configuration;
    std::unique_ptr<MBCRateDataObject> m_rates;
};

} // namespace

TEST_F(SprayerOnTheTask, ADisappearingSprayerIsAskedAgainAndLeavesTheDocumentation)
{
    // Silent 3 s after the detection delay.
    ImplementPeer& peer = m_pipe->Add({.silentAfterMs = ImplementManager::DETECTION_DELAY_MS + 3000});
    Start();
    PumpFrames();
    EXPECT_EQ(m_pipe->TakeSentTo(ImplementPeer::SPRAYER_ADDRESS).at(1), kRequestAll61);
    Run(ImplementManager::DETECTION_DELAY_MS);
    ASSERT_TRUE(Manager().IsDetectionEnabled());

    std::vector<Publication> published = Publications();
    ASSERT_FALSE(published.empty());
    ASSERT_TRUE(published.back().sprayer);
    ASSERT_EQ(published.back().meters, 1u);
    EXPECT_EQ(published.back().sections, 5u);

    // While it answers, each rate tick writes its ground speed (10 km/h)
    // into the implement point's record.
    SendCurrentConfiguration();
    EXPECT_FLOAT_EQ(ImplementSpeed(*RateCycle()), 10.0f);
    m_pipe->TakeSentTo(ImplementPeer::SPRAYER_ADDRESS);
    Publications();

    // It falls silent; its last frames came with the second before. Six
    // seconds after them the sprayer asks again, and only then.
    Run(3000 - ImplementManager::RATE_DELAY_MS);
    ASSERT_TRUE(peer.IsSilent());
    m_pipe->TakeSentTo(ImplementPeer::SPRAYER_ADDRESS);
    Run(4900);
    EXPECT_TRUE(m_pipe->TakeSentTo(ImplementPeer::SPRAYER_ADDRESS).empty());
    EXPECT_TRUE(Publications().empty());
    Run(200);
    EXPECT_EQ(m_pipe->TakeSentTo(ImplementPeer::SPRAYER_ADDRESS), (std::vector<Payload>{kRequestAll60, kRequestAll61}));

    // The next rate tick publishes the equipment change without the sprayer
    // and writes nothing more for it.
    const auto runTime = RateCycle();
    published = Publications();
    ASSERT_EQ(published.size(), 1u);
    EXPECT_TRUE(published[0].equipmentStatus);
    EXPECT_FALSE(published[0].sprayer);
    EXPECT_FLOAT_EQ(ImplementSpeed(*runTime), 0.0f);
}
