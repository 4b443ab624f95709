// The auxiliary assignment screen's own work over a large table: the view
// rebuilt and its rows redrawn for 200 functions of four implements and 60
// inputs of three units in 12 conflict groups, its commands queued as the
// terminal queues them. Beside it, the terminal's full render pass of the
// same mask 257, drawn from the screen's pool file with those commands
// applied (the pass of vt_render_bench).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchScreenServices.hpp"
#include "BuildPaths.hpp"
#include "Cabshell/FrameBuffer.hpp"
#include "Cabshell/WindowServices.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "VTAuxFakeHost.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTPointer.hpp"
#include "VTScreens/VTScreenManager.hpp"

namespace {

namespace pw = vtpoolwriter;
using auxcontrol_test::FakeHost;
using auxcontrol_test::Key;

constexpr std::uint16_t kFirstImplement = 40;
constexpr std::uint16_t kImplements = 4;
constexpr std::uint16_t kFunctionsEach = 50;
constexpr std::uint16_t kFirstUnit = 50;
constexpr std::uint16_t kUnits = 3;
constexpr std::uint16_t kInputsEach = 20;
constexpr std::uint16_t kConflictGroups = 12;
constexpr std::uint16_t kFirstFunctionId = 100;
constexpr std::uint16_t kFirstInputId = 200;
constexpr std::uint8_t kTypeOne = 0x01;
constexpr std::uint8_t kSingle = 0x80;
constexpr std::uint16_t kMainMask = 257;

// A data root of its own, filled with the generated content and removed at
// the end, and the history the screen's logic logs to (part of its cost);
// in place before the screen's pool is made.
class Platform {
protected:
    Platform()
    {
        char folder[] = "/tmp/vt_aux_bench.XXXXXX";
        if (::mkdtemp(folder) != nullptr)
            root = folder;
        FSSetDataRoot(root);
        FSSetVersionNumbers(2, 13, 1023);
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        DebugHistoryInit();
    }
    ~Platform()
    {
        DebugHistoryShutdown();
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }

    std::string root;
};

// The screen's pool loaded from the generated content, the peers' pools and
// the table filled; the screen manager around all of them.
class AuxTerminal : private Platform, public BenchScreenServices {
public:
    AuxTerminal()
    {
        VTSetObjectServices(this);
        RegisterWindowFrameBuffer(&m_frame);
        surface.Create(VTScreenManager::kScreenWidth, VTScreenManager::kScreenHeight);
        screen.EnableFocusFrame();
        loaded = !root.empty() && FSInstallGeneratedContent(NRV_GENERATED_CONTENT_DIR) && controls.LoadPool() &&
                 controls.GetInputList(VTAuxControls::kStatusList) != nullptr;
        if (loaded)
            Fill();
    }
    ~AuxTerminal() override
    {
        RegisterWindowFrameBuffer(nullptr);
        VTSetObjectServices(nullptr);
    }

    // The commands queued so far, carried out on the screen's pool as the
    // terminal's message handling carries them out.
    void ApplyQueuedCommands()
    {
        for (const auxcontrol_test::Bytes& bytes : host.own) {
            VTLargeMessage message;
            if (!message.SetData(bytes.data(), static_cast<std::uint32_t>(bytes.size()), VT_MSG_KIND_ECU_TO_VT))
                continue;
            // The first stage checks; what it passes on the second carries out.
            if ((controls.PreProcessMessage(message) & (VT_RESULT_SECOND_STAGE | VT_RESULT_DEFER)) != 0)
                controls.ProcessMessage(message);
        }
        host.own.clear();
    }

    VTObjectPool* GetObjectPool(std::uint16_t poolId) override
    {
        return poolId == VTAuxControls::kPoolId ? &controls : host.GetObjectPool(poolId);
    }
    std::uint16_t GetActivePoolId() override { return VTAuxControls::kPoolId; }
    std::uint16_t GetActiveMaskId() override { return kMainMask; }

    FakeHost host;
    VTAuxControls controls{host};
    VTGALWin32 surface;
    bool loaded = false;

private:
    // A peer's pool: a working set with its mask and text, and the given
    // auxiliary objects.
    VTObjectPool& PeerPool(std::uint16_t poolId, const std::vector<pw::Bytes>& objects)
    {
        std::vector<pw::Bytes> records = pw::ImplementPool();
        records.insert(records.end(), objects.begin(), objects.end());
        const pw::Bytes bytes = pw::Join(records);
        auto& pool = host.pools[poolId];
        pool = std::make_unique<VTObjectPool>(poolId);
        pool->ParseObjects(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        pool->SetWorkingSetObjectId(0);
        return *pool;
    }

    // Four implements of 50 type 1 functions; three units of 20 type 1
    // inputs, the first four of each single-assignment. Each of the 12
    // single inputs is assigned to one function and queued for another (a
    // conflict group each); 100 further functions have a plain input, the
    // rest none.
    void Fill()
    {
        controls.Initialize();
        for (std::uint16_t u = 0; u < kUnits; ++u) {
            std::vector<pw::Bytes> inputs;
            for (std::uint16_t i = 0; i < kInputsEach; ++i)
                inputs.push_back(pw::AuxObject(static_cast<std::uint16_t>(kFirstInputId + i), VT_TYPE_AUX_INPUT2, 0,
                                               i < kConflictGroups / kUnits ? kSingle | kTypeOne : kTypeOne,
                                               {{999, 4, 20}}));
            const auto poolId = static_cast<std::uint16_t>(kFirstUnit + u);
            VTObjectPool& pool = PeerPool(poolId, inputs);
            host.unitStatus[poolId] = 1;
            for (std::uint16_t i = 0; i < kInputsEach; ++i)
                controls.AddAuxInput(*pool.FindObject(static_cast<std::uint16_t>(kFirstInputId + i)));
        }
        for (std::uint16_t m = 0; m < kImplements; ++m) {
            std::vector<pw::Bytes> functions;
            for (std::uint16_t f = 0; f < kFunctionsEach; ++f)
                functions.push_back(pw::AuxObject(static_cast<std::uint16_t>(kFirstFunctionId + f),
                                                  VT_TYPE_AUX_FUNCTION2, 0, kTypeOne, {{999, 4, 20}}));
            const auto poolId = static_cast<std::uint16_t>(kFirstImplement + m);
            VTObjectPool& pool = PeerPool(poolId, functions);
            for (std::uint16_t f = 0; f < kFunctionsEach; ++f)
                controls.AddAuxFunction(*pool.FindObject(static_cast<std::uint16_t>(kFirstFunctionId + f)));
        }
        controls.WithTable([](VTAuxControlTable& table) {
            for (std::uint16_t m = 0; m < kImplements; ++m) {
                table.ReleasePoolAssignments(static_cast<std::uint16_t>(kFirstImplement + m));
                table.SetPreferredAssignmentAccepted(static_cast<std::uint16_t>(kFirstImplement + m));
            }
            // Function n of the whole list: implement n / 50, id 100 + n % 50.
            const auto function = [](std::uint16_t n) {
                return Key(static_cast<std::uint16_t>(kFirstImplement + n / kFunctionsEach),
                           static_cast<std::uint16_t>(kFirstFunctionId + n % kFunctionsEach));
            };
            const auto input = [](std::uint16_t n) {
                return Key(static_cast<std::uint16_t>(kFirstUnit + n / kInputsEach),
                           static_cast<std::uint16_t>(kFirstInputId + n % kInputsEach));
            };
            constexpr std::uint16_t kSinglePerUnit = kConflictGroups / kUnits;
            for (std::uint16_t g = 0; g < kConflictGroups; ++g) {
                const std::uint32_t single = input(static_cast<std::uint16_t>((g / kSinglePerUnit) * kInputsEach +
                                                                              g % kSinglePerUnit));
                table.GetAssignment(function(static_cast<std::uint16_t>(2 * g)))->SetAssignedInputKey(single);
                table.QueueInput(function(static_cast<std::uint16_t>(2 * g + 1)), single);
            }
            for (std::uint16_t n = 2 * kConflictGroups; n < 2 * kConflictGroups + 100; ++n)
                table.GetAssignment(function(n))->SetAssignedInputKey(
                    input(static_cast<std::uint16_t>(kSinglePerUnit + n % (kInputsEach - kSinglePerUnit))));
            return 0;
        });
        controls.ChangeAuxControlStatus(VTAuxControls::kEnabled);
        controls.RebuildView();
        ApplyQueuedCommands();
        screen.RenderPass(surface);
    }

    FrameBuffer m_frame;
};

void RebuildViewAndRedrawRows(benchmark::State& state)
{
    AuxTerminal terminal;
    if (!terminal.loaded) {
        state.SkipWithError("the auxiliary control pool did not load");
        return;
    }
    const std::size_t groups =
        terminal.controls.WithTable([](VTAuxControlTable& table) { return table.GetConflictGroupCount(); });
    if (terminal.controls.GetCurrentAssignmentList().size() != kImplements * kFunctionsEach ||
        groups != kConflictGroups) {
        state.SkipWithError("the table is not the one asked for");
        return;
    }
    std::size_t commands = 0;
    for (auto _ : state) {
        terminal.controls.RebuildView();
        terminal.controls.RedrawRows();
        commands = terminal.host.own.size();
        terminal.host.own.clear();
    }
    state.counters["commands"] = static_cast<double>(commands);
}
BENCHMARK(RebuildViewAndRedrawRows)->Unit(benchmark::kMicrosecond);

// The peer: the terminal repaints and copies the whole screen with mask 257
// in front.
void FullPassOfTheScreen(benchmark::State& state)
{
    AuxTerminal terminal;
    if (!terminal.loaded) {
        state.SkipWithError("the auxiliary control pool did not load");
        return;
    }
    // The first row shows the first function, as the commands left it.
    const auto* function = dynamic_cast<const VTPointer*>(terminal.controls.FindObject(2030));
    if (function == nullptr || function->GetValue() != kFirstFunctionId ||
        !terminal.screen.IsObjectShown(kFirstImplement, kFirstFunctionId)) {
        state.SkipWithError("the screen does not show the first function");
        return;
    }
    for (auto _ : state) {
        terminal.screen.RequestFullRedraw();
        terminal.screen.RenderPass(terminal.surface);
    }
}
BENCHMARK(FullPassOfTheScreen)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
