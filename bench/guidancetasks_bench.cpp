// One fix through the turn predictor (approaching a predicted turn, and the
// prediction itself over full lists of turn points) and through the tracking
// tones (a tone sounding within the limits), each beside its floor: a bare
// track data reader opened on the same message and read. Compare the ratios,
// not the absolute times.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>

#include "ContextData/ComponentContextData.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IClientAssociation.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TrackAndError/GuidanceTrackDataReader.hpp"
#include "TrackAndError/GuidanceTrackDataWriter.hpp"
#include "TrackAndError/IPCDataObjectContainer.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "TrackingTones/TrackingTones.hpp"

#include "BenchGuidance.hpp"
#include "TurnPredictor/TurnPredictorTask.hpp"

namespace {

void EnsurePlatform()
{
    static const bool done = [] {
        OSWrapperInit();
        DebugHistoryInit();
        RuntimeRegistryInit();
        const std::uint8_t bright = 0;
        RuntimeRegistrySet("DimModeState", &bright, 1);
        const std::filesystem::path root = std::filesystem::temp_directory_path() / "guidancetasks_bench";
        std::filesystem::create_directories(root);
        FSSetDataRoot(root.string());
        ContextDataInitialize();
        return true;
    }();
    (void)done;
}

// The published track data of one fix on track 3, 60 m along the line.
class TrackData {
public:
    TrackData()
    {
        GuidanceTrackData* copy = m_container.GetCurrentObject();
        {
            GuidanceTrackDataWriter writer(copy);
            TrackAndErrorData primary;
            primary.SetTrackNumber(3);
            primary.SetAlongTrackDistance(60000.0);
            primary.SetCrossTrackError(250.0);
            writer.SetPrimaryTrack(primary);
            writer.SetGuidanceTrackDataValid(1);
            writer.SetVehicleSpeed(2000.0);
        }
        copy->Publish(-1, 0, nullptr);
        const std::uint8_t* m = copy->GetUpdateMessage();
        m_message.assign(m, m + sizeof(IPCDataObjectUpdateMessage));
    }
    IPCMessage Message() const { return IPCMessage(m_message.data(), m_message.size()); }

private:
    IPCDataObjectContainer<GuidanceTrackData, 5> m_container{MT_GUIDANCE_TRACK_DATA};
    std::vector<std::uint8_t> m_message;
};

template <typename T>
std::vector<std::uint8_t> Image(std::uint32_t type, std::uint32_t length, std::size_t offset, T value)
{
    std::vector<std::uint8_t> m(length, 0);
    std::memcpy(m.data(), &type, 4);
    std::memcpy(m.data() + 4, &length, 4);
    std::memcpy(m.data() + offset, &value, sizeof value);
    return m;
}


// A predictor on a straight line with both lists full of points on tracks
// within reach of track 3.
struct Predictor {
    Predictor()
    {
        task.SetClients(&client, &client);
        for (const auto& m : {Image(MT_TRACK_SPACING, 32, 24, 10000.0),
                              Image(MT_GUIDANCE_TRACKING_MODE, 24, 20, std::uint32_t{2}),
                              Image(MT_TURN_PREDICTOR_ENABLED_STATE, 24, 20, std::uint8_t{1})})
            task.ProcessMessage(IPCMessage(m.data(), m.size()));
        TurnPointSet set;
        for (std::size_t k = 0; k < TURN_POINTS_PER_LIST; ++k) {
            set.withLine[k] = {100000.0 + 100.0 * double(k), std::int32_t(k) - 4};
            set.againstLine[k] = {20000.0 + 100.0 * double(k), std::int32_t(k) - 4};
        }
        set.withLine[7].track = 99;  // not the machine's own track
        task.GetPredictMode().SetTurnPoints(set);
    }
    NoClient client;
    TurnPredictorTask task;
};

void BM_BareTrackDataRead(benchmark::State& state)
{
    EnsurePlatform();
    TrackData data;
    const IPCMessage message = data.Message();
    for (auto _ : state) {
        GuidanceTrackDataReader reader(message.Bytes());
        benchmark::DoNotOptimize(reader.IsValidCopy());
        benchmark::DoNotOptimize(reader.GetGuidanceTrackDataValid());
        benchmark::DoNotOptimize(reader.GetTrackNumber());
        benchmark::DoNotOptimize(reader.GetAlongTrackDistance());
        benchmark::DoNotOptimize(reader.GetHeadingError());
        benchmark::DoNotOptimize(reader.GetReverse());
        benchmark::DoNotOptimize(reader.GetCrossTrackError());
        benchmark::DoNotOptimize(reader.GetGear());
        benchmark::DoNotOptimize(reader.GetVehicleSpeed());
    }
}
BENCHMARK(BM_BareTrackDataRead);

// The fixes after the prediction: the distance to go and the warnings.
void BM_TurnPredictorApproachingFix(benchmark::State& state)
{
    EnsurePlatform();
    TrackData data;
    Predictor predictor;
    TPMode& mode = predictor.task.GetPredictMode();
    const IPCMessage message = data.Message();
    // Into the approach state: 5 s of steady driving, then the prediction.
    predictor.task.ProcessMessage(message);
    mode.UpdateTurnPrediction(1000);
    mode.UpdateTurnPrediction(6000);
    mode.UpdateTurnPrediction(6000);
    if (mode.GetPredictState() != 3)
        state.SkipWithError("no prediction");
    for (auto _ : state)
        predictor.task.ProcessMessage(message);
}
BENCHMARK(BM_TurnPredictorApproachingFix);

// The fix that predicts: the nearest of 15 points and the turn's distance.
void BM_TurnPredictorPredictingFix(benchmark::State& state)
{
    EnsurePlatform();
    TrackData data;
    Predictor predictor;
    TPMode& mode = predictor.task.GetPredictMode();
    const IPCMessage message = data.Message();
    for (auto _ : state) {
        predictor.task.ProcessMessage(message);
        const std::uint32_t n = mode.FindNearestTurnPoints();
        benchmark::DoNotOptimize(mode.CalculateDistanceFromTurn(n));
    }
}
BENCHMARK(BM_TurnPredictorPredictingFix);

// A tracking tone sounding: each fix is evaluated, the sound manager untouched.
void BM_TrackingTonesFix(benchmark::State& state)
{
    EnsurePlatform();
    TrackData data;
    NoSound sound;
    TrackingTones tones(sound);
    const auto on = Image(MT_TRACKING_TONES_STATE, 24, 20, std::uint8_t{1});
    tones.ProcessMessage(IPCMessage(on.data(), on.size()));
    const IPCMessage message = data.Message();
    for (auto _ : state)
        tones.ProcessMessage(message);
}
BENCHMARK(BM_TrackingTonesFix);

}  // namespace

BENCHMARK_MAIN();
