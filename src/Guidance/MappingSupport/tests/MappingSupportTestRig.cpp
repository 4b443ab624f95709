#include "MappingSupportTestRig.hpp"

#include "ContextData/ComponentContextData.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "MappingEngineProxy/MEPSender.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingSupport/MappingSupportLog.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/TempDir.hpp"

namespace mstest {

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);
const auto* const g_timer = ::testing::AddGlobalTestEnvironment(new testsupport::SteppedTimerEnvironment);

// The map frame's reference points are kept in a context file.
class DataRootEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_root = std::make_unique<testsupport::TempDir>("mappingsupport");
        FSSetDataRoot(m_root->Str());
        ContextDataInitialize();
    }
    void TearDown() override
    {
        ContextDataShutdown();
        m_root.reset();
    }

private:
    std::unique_ptr<testsupport::TempDir> m_root;
};
const auto* const g_root = ::testing::AddGlobalTestEnvironment(new DataRootEnvironment);

}  // namespace

std::uint32_t Journal::Client::SendMessage(const void* message, std::int32_t, std::uint32_t)
{
    const auto* p = static_cast<const std::uint8_t*>(message);
    std::uint32_t type = 0;
    std::memcpy(&type, p, 4);
    m_journal.sent.push_back({m_name, type, p[20]});
    return 0;
}

Rig::Rig(bool withEngine)
{
    MEPSender::Initialize();
    if (withEngine)
        engine = std::make_unique<testsupport::RecordingMapEngine>();
    task = std::make_unique<GuidanceMappingSupport>();
    task->SetClients(&journal.ui, &journal.networkAccess);
    task->CreateLayers(withEngine ? MappingEngineProxyAPI::GetInstance() : nullptr);
    Requests();
    GuidanceMappingLog().Clear();
    GuidanceMappingPeriodicLog().Clear();
}

Rig::~Rig()
{
    task.reset();
    engine.reset();
    MappingEngineProxyAPI::DestroyInstance();
    MEPSender::Shutdown();
}

std::vector<MapEngineRequest> Only(const std::vector<MapEngineRequest>& all, std::uint32_t command)
{
    std::vector<MapEngineRequest> out;
    for (const auto& r : all)
        if (r.command == command)
            out.push_back(r);
    return out;
}

std::string Mapping() { return testsupport::HistoryText(GuidanceMappingLog()); }
std::string MappingPeriodic() { return testsupport::HistoryText(GuidanceMappingPeriodicLog()); }

}  // namespace mstest
