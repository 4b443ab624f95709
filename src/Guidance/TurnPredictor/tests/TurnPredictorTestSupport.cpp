#include "TurnPredictorTestSupport.hpp"

#include "ContextData/ComponentContextData.hpp"
#include "FileSystem/FSPaths.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"

namespace tptest {

namespace {

class ClockEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        clock = new SteppedClock(10000);
        TimerServiceSetClock(clock);
        // The prediction mode keeps its points in a context file.
        root = new testsupport::TempDir("turnpredictor");
        FSSetDataRoot(root->Str());
        ContextDataInitialize();
    }
    void TearDown() override
    {
        ContextDataShutdown();
        delete root;
        root = nullptr;
        TimerServiceSetClock(nullptr);
        delete clock;
        clock = nullptr;
    }
    static inline SteppedClock* clock = nullptr;
    static inline testsupport::TempDir* root = nullptr;
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);
const auto* const g_clock = ::testing::AddGlobalTestEnvironment(new ClockEnvironment);

template <typename T>
Sent Stamped(const char* to, std::uint32_t type, std::uint32_t length, std::size_t offset, T value)
{
    Bytes m = Message(type, length, offset, value);
    const std::uint32_t now = Now();
    std::memcpy(m.data() + 8, &now, 4);
    return {to, m};
}

}  // namespace

SteppedClock& Clock() { return *ClockEnvironment::clock; }
const std::filesystem::path& DataRoot() { return ClockEnvironment::root->Path(); }
std::uint32_t Now() { return Clock().NowMs(); }

Sent Distance(double distance) { return Stamped("UIKX3Task", MT_UI_TURN_PREDICTOR_DISTANCE, 32, 24, distance); }
Sent UIEvent(std::uint32_t type) { return Stamped("UIKX3Task", type, 24, 20, std::uint8_t{1}); }
Sent ToneEvent(std::int32_t event) { return Stamped("GdTrackTonesQ", MT_GUIDANCE_TONE_EVENT_NOTIFY, 24, 20, event); }

Rig::Rig(std::uint32_t trackingMode, double spacing)
{
    task.SetClients(&journal.ui, &journal.tones);
    Send(Message(MT_TRACK_SPACING, 32, 24, spacing));
    Send(Message(MT_GUIDANCE_TRACKING_MODE, 24, 20, trackingMode));
    Send(Message(MT_TURN_PREDICTOR_ENABLED_STATE, 24, 20, std::uint8_t{1}));
    // The spacing reached the mode without prediction; the shared state has it.
    journal.sent.clear();
}

}  // namespace tptest
