#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "PlatformVT/VT.hpp"
#include "ScreenCapture/ScreenCapture.hpp"
#include "SoundManager/SoundManager.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "TestSupport/DisplayUnit.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/ThreadState.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "TestSupport/AudioCheck.hpp"
#include "WaveOut/WaveOut.hpp"
#include <mutex>

namespace {

namespace pw = vtpoolwriter;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

// The sound manager's history as its dump shows it.
std::string SoundHistory()
{
    std::FILE* file = std::tmpfile();
    if (file == nullptr)
        return {};
    SoundManagerLog()->WriteToFile(file);
    std::string text;
    std::rewind(file);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

bool Flag(std::uint32_t flag, CompMask_T bits) { return (SyncComponent::GetSyncFlag(flag) & bits) == bits; }

// The board of that model, with the terminal's sync component ready and a
// data root of its own for the settings the terminal reads and writes.
class Unit : public testsupport::DisplayUnit {
public:
    explicit Unit(bool advanced) : DisplayUnit(advanced)
    {
        FSSetDataRoot(root.Str());
        GetSyncComponent();
    }
    testsupport::TempDir root{"vtserver"};
};

// A terminal of the test's own, initialised on the test's thread.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override { vt.Initialize(); }
    void TearDown() override { vt.Destroy(); }

    testsupport::OutputCapture output;
    Unit unit{false};
    VT vt;
};

TEST_F(ServerTest, InitialisedPoolsMembersAndLookUps)
{
    EXPECT_EQ(vt.GetActivePoolId(), VT_POOL_LAYOUT_MANAGER);
    EXPECT_EQ(vt.GetPreviousPoolId(), VT_POOL_LAYOUT_MANAGER);
    for (std::uint16_t id = VT_POOL_KEYBOARD; id <= VT_POOL_LAYOUT_MANAGER; ++id) {
        EXPECT_EQ(vt.GetWorkingSetMaster(id), id);
        ASSERT_NE(vt.GetObjectPool(id), nullptr);
        EXPECT_EQ(vt.GetObjectPool(id)->GetObjectId(), id);
    }
    EXPECT_TRUE(output.Contains("VT::InitializeWorkingSetMembers()\nVT::Initialize()\n"));
    EXPECT_EQ(vt.GetBusyFlags(), 0);

    // A node known only as a member of another node's working set finds its
    // master's pool; 254 is no pool.
    auto* master = new VTObjectPool(40);
    vt.AddPool(master);
    vt.RegisterWorkingSetMember(41, 40);
    EXPECT_EQ(vt.GetObjectPool(40), master);
    EXPECT_EQ(vt.GetObjectPool(41), master);
    EXPECT_EQ(vt.GetObjectPool(42), nullptr);
    EXPECT_EQ(vt.GetObjectPool(VT::kNoPool), nullptr);
    vt.RemoveWorkingSetMembers(40);
    EXPECT_EQ(vt.GetObjectPool(41), nullptr);

    EXPECT_EQ(vt.SetFunctionInstance(31), 1);
    EXPECT_EQ(vt.GetFunctionInstance(), 0);
    EXPECT_EQ(vt.SetFunctionInstance(30), 1);
    EXPECT_EQ(vt.GetFunctionInstance(), 30);

    // The objects reach this terminal through the services hook.
    EXPECT_EQ(VTGetObjectServices(), &vt);
    EXPECT_FALSE(VTPoolObjRef(40, 1).IsDisplayable());
}

// The program stopped while the unit slept: its next start sends the status
// again.
TEST_F(ServerTest, AStartAfterAStopWhileAsleepSendsTheStatus)
{
    vt.OnPowerStateChanged(POWER_STATE_SLEEP_IMMINENT, false);
    ASSERT_FALSE(vt.IsStatusMessageActive());
    vt.Destroy();
    vt.Initialize();
    EXPECT_TRUE(vt.IsStatusMessageActive());
}

// A home page that names either settings pool shows the one the operator
// saw last with a data mask; an alarm mask of the other changes nothing.
TEST_F(ServerTest, EitherSettingsPoolStandsForTheOneLastShownWithADataMask)
{
    for (std::uint16_t id : {VT_POOL_USER_SETTINGS, VT_POOL_AUX_CONTROLS}) {
        const pw::Bytes records = pw::Join({pw::WorkingSet(1).ActiveMask(100).Children({}),
                                            pw::DataMask(100), pw::AlarmMask(200)});
        ASSERT_EQ(vt.GetObjectPool(id)->ParseObjects(records.data(), std::uint32_t(records.size())), 0u);
    }
    const struct {
        const char* what;
        std::uint16_t shown;
        std::uint16_t mask;
        std::uint16_t resolved;
    } steps[] = {
        {"nothing shown yet", 0xFFFF, 0xFFFF, VT_POOL_USER_SETTINGS},
        {"auxiliary control pool on a data mask", VT_POOL_AUX_CONTROLS, 100, VT_POOL_AUX_CONTROLS},
        {"user settings on an alarm mask", VT_POOL_USER_SETTINGS, 200, VT_POOL_AUX_CONTROLS},
        {"user settings on a data mask", VT_POOL_USER_SETTINGS, 100, VT_POOL_USER_SETTINGS},
        {"another pool in front", VT_POOL_LAYOUT_MANAGER, 0xFFFF, VT_POOL_USER_SETTINGS},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.shown != 0xFFFF)
            vt.ChangeActivePool(3, step.shown, step.mask);
        EXPECT_EQ(vt.ResolveShownSettingsPool(VT_POOL_USER_SETTINGS), step.resolved);
        EXPECT_EQ(vt.ResolveShownSettingsPool(VT_POOL_AUX_CONTROLS), step.resolved);
        EXPECT_EQ(vt.ResolveShownSettingsPool(40), 40) << "any other pool is itself";
    }
}

TEST_F(ServerTest, SleepEmptiesWhatWorkingSetsAndTheOperatorPlaced)
{
    // The display's own client keeps its pool over the sleep; the terminal's
    // default object is its own.
    auto* pool = new VTObjectPool(2);
    const pw::Bytes records = pw::Join({pw::DataMask(1000), pw::DataMask(1001), pw::DataMask(1002)});
    ASSERT_EQ(pool->ParseObjects(records.data(), static_cast<std::uint32_t>(records.size())), 0u);
    vt.AddPool(pool);
    const VTPoolObjRef client(2, 1000), layout(2, 1001), fallback(2, 1002);
    VTRegion& home = *vt.GetRegions().front();
    ASSERT_TRUE(home.SetClientObject(client));
    ASSERT_TRUE(home.SetLayoutObject(layout));
    ASSERT_TRUE(home.SetDefaultObject(fallback));

    vt.OnPowerStateChanged(POWER_STATE_SLEEP_IMMINENT, false);
    ASSERT_NE(vt.GetObjectPool(2), nullptr);
    EXPECT_EQ(home.GetClientObject(), VTPoolObjRef());
    EXPECT_EQ(home.GetLayoutObject(), VTPoolObjRef());
    EXPECT_EQ(home.GetDefaultObject(), fallback);
}

// The terminal reads its settings as it starts: the installed service
// settings take effect (the soft key size, where versions are kept), and the
// operator's settings file, missing on a new unit, is written with every
// value.
TEST(ServerSettings, AreReadAsTheTerminalStarts)
{
    testsupport::OutputCapture output;
    Unit unit(false);
    VTMetricsReset();
    testsupport::WriteFileBytes(FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm")),
                                "[VTMetrics]\nBezelWidth = 10\nStoreVersionOnCF = 0\n");
    const std::string operatorFile =
        FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "PlatformVT", "PlatformVT.sdm"));
    ASSERT_FALSE(std::filesystem::exists(operatorFile));
    VT vt;
    vt.Initialize();
    EXPECT_EQ(VTMetricsGetBezelWidth(), 10);
    EXPECT_EQ(VTMetricsGetStoreVersionOnCF(), 0);
    EXPECT_EQ(VTMetricsGetVersionsPath(), FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "Versions", ""));
    const std::string written = testsupport::ReadFileBytes(operatorFile);
    EXPECT_NE(written.find("ActiveLanguage"), std::string::npos) << written;
    EXPECT_NE(written.find("DayBrightness"), std::string::npos) << written;
    vt.Destroy();
    VTMetricsReset();
}

TEST(ServerRegions, EachPersonalityHasItsTable)
{
    struct Row {
        std::int32_t id;
        VTRect rect;
    };
    const std::vector<Row> basic = {{1, {160, 0, 640, 480}},  {2, {160, 0, 640, 480}},   {3, {160, 0, 640, 480}},
                                    {18, {160, 0, 640, 480}}, {19, {160, 0, 640, 480}},  {129, {0, 0, 160, 480}},
                                    {132, {640, 400, 160, 80}}};
    const std::vector<Row> advanced = {
        {1, {160, 0, 640, 480}},   {2, {160, 0, 640, 480}},  {3, {160, 0, 640, 480}},   {17, {160, 0, 640, 480}},
        {18, {160, 0, 640, 480}},  {19, {160, 0, 640, 480}}, {33, {640, 0, 80, 80}},     {34, {640, 80, 80, 80}},
        {35, {640, 160, 80, 80}},  {36, {640, 240, 80, 80}}, {37, {640, 320, 80, 80}},   {129, {0, 0, 160, 480}},
        {132, {640, 400, 160, 80}}};
    testsupport::OutputCapture output;
    for (bool isAdvanced : {false, true}) {
        SCOPED_TRACE(isAdvanced ? "advanced" : "basic");
        Unit unit(isAdvanced);
        VT vt;
        SoundManagerLog()->Clear();
        vt.Initialize();
        // Only the advanced personality greets with a tone (basic runs first).
        EXPECT_EQ(SoundHistory().find("PlayTone: cnt=1 frq=800 onT=500 ofT=0 pri=8 hdl=0") != std::string::npos,
                  isAdvanced);
        const auto& expected = isAdvanced ? advanced : basic;
        ASSERT_EQ(vt.GetRegions().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(vt.GetRegions()[i]->GetId(), expected[i].id);
            EXPECT_EQ(vt.GetRegions()[i]->GetRect(), expected[i].rect) << expected[i].id;
        }

        // The masks see the shortcut key places, with what each shows.
        auto* pool = new VTObjectPool(40);
        const pw::Bytes key = pw::Key(5000);
        ASSERT_EQ(pool->ParseObjects(key.data(), static_cast<std::uint32_t>(key.size())), 0u);
        vt.AddPool(pool);
        for (const auto& region : vt.GetRegions()) {
            if (region->GetId() == 34) {
                EXPECT_TRUE(region->SetLayoutObject(VTPoolObjRef(40, 5000)));
            }
        }
        std::vector<VTShortcutRegion> places;
        vt.GetShortcutRegions(places);
        ASSERT_EQ(places.size(), isAdvanced ? 5u : 0u);
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].id, 33 + i);
            EXPECT_EQ(places[i].rect, expected[6 + i].rect);
            EXPECT_EQ(places[i].shown, i == 1 ? VTPoolObjRef(40, 5000) : VTPoolObjRef());
        }
        vt.Destroy();
    }
}

// The render loop and the tick on a hand-stepped clock.
class SteppedServerTest : public ServerTest {
protected:
    void SetUp() override
    {
        TimerServiceSetClock(&clock);
        ServerTest::SetUp();
        VTSetRenderEnabled(true);
        // Start from a quiet terminal: the request made at creation served.
        RunPass();
        m_passes = vt.GetScreenManager().GetPassCount();
    }
    void TearDown() override
    {
        VTSetRenderEnabled(false);
        ServerTest::TearDown();
        TimerServiceSetClock(nullptr);
    }

    // One call of the render loop's body on a thread of its own, stepping
    // the clock until it returns.
    void RunPass(const std::function<void()>& whileSettling = {})
    {
        std::atomic<bool> done{false};
        std::thread render([&] {
            vt.Render();
            done = true;
        });
        if (whileSettling) {
            const bool settling = testsupport::WaitFor([&] { return vt.IsSettling() || done.load(); });
            EXPECT_TRUE(settling);
            whileSettling();
        }
        const bool returned = testsupport::WaitFor([&] {
            clock.Advance(2);
            return done.load();
        });
        if (!returned) {
            // Let the thread end before the test fails.
            vt.WakeRenderLoop();
            while (!done.load())
                clock.Advance(2);
        }
        render.join();
        ASSERT_TRUE(returned);
    }
    std::uint32_t NewPasses() { return vt.GetScreenManager().GetPassCount() - m_passes; }

    SteppedClock clock{1000};
    std::uint32_t m_passes = 0;
};

TEST_F(SteppedServerTest, ABurstOfRequestsCostsOnePass)
{
    EXPECT_FALSE(vt.IsRedrawSignalled());
    for (std::uint32_t flags : {1u, 2u, 4u, 1u, 8u})
        vt.Invalidate(flags);
    EXPECT_EQ(vt.GetPendingInvalidation(), 15u);
    EXPECT_TRUE(vt.IsRedrawSignalled());
    RunPass();
    EXPECT_EQ(NewPasses(), 1u);
    EXPECT_EQ(vt.GetPendingInvalidation(), 0u);
    EXPECT_FALSE(vt.IsRedrawSignalled());  // nothing left for another pass
    EXPECT_TRUE(vt.IsFirstRenderDone());
    EXPECT_TRUE(Flag(SYNC_FLAG_RUNNING, COMP_VT));
}

TEST_F(SteppedServerTest, ARequestWhileSettlingIsServedByThatPass)
{
    vt.Invalidate(1);
    RunPass([&] { vt.Invalidate(0x40); });
    EXPECT_EQ(NewPasses(), 1u);
    EXPECT_EQ(vt.GetPendingInvalidation(), 0u);
    EXPECT_FALSE(vt.IsRedrawSignalled());
}

TEST_F(SteppedServerTest, NoDrawingWhileTheActivePoolIsLoading)
{
    vt.GetActivePool()->SetTransferFlag(true);
    vt.Invalidate(1);
    RunPass();
    EXPECT_EQ(NewPasses(), 0u);
    EXPECT_TRUE(vt.IsRedrawSignalled());  // left for the pass after the transfer
    vt.GetActivePool()->SetTransferFlag(false);
    RunPass();
    EXPECT_EQ(NewPasses(), 1u);
}

TEST_F(SteppedServerTest, AlarmSuppressionCountsDownToMinusOne)
{
    const auto second = [&] {
        for (int i = 0; i < 5; ++i)
            vt.Tick();
    };
    vt.SetAlarmSuppression(1);
    second();
    EXPECT_EQ(vt.GetAlarmSuppression(), 0);
    second();
    EXPECT_EQ(vt.GetAlarmSuppression(), -1);
    second();
    EXPECT_EQ(vt.GetAlarmSuppression(), -1);
    EXPECT_EQ(vt.GetTickSeconds(), 3u);
}

TEST_F(SteppedServerTest, FlashingObjectsRedrawTheirUsersEveryThirdTick)
{
    // A shown output string: only what is on the screen asks for a redraw.
    namespace pw = vtpoolwriter;
    auto* pool = new VTObjectPool(50);
    const pw::Bytes records = pw::Join({pw::WorkingSet(1).ActiveMask(1000), pw::DataMask(1000).Children({{7, 10, 10}}),
                                        pw::OutputString(7).Size(40, 20).Text("on")});
    ASSERT_EQ(pool->ParseObjects(records.data(), static_cast<std::uint32_t>(records.size())), 0u);
    vt.AddPool(pool);
    vt.ChangeActivePool(3, 50, 0xFFFF);
    RunPass();
    EXPECT_TRUE(vt.AddFlashingObject(50, 7));
    EXPECT_FALSE(vt.AddFlashingObject(50, 8));
    const bool phase = VT::GetFlashPhase();
    vt.Tick();
    vt.Tick();
    EXPECT_EQ(VT::GetFlashPhase(), phase);
    vt.Tick();
    EXPECT_NE(VT::GetFlashPhase(), phase);
    EXPECT_NE(vt.GetPendingInvalidation() & 0x02, 0u);
    RunPass();
    EXPECT_TRUE(vt.RemoveFlashingObject(50, 7));
}

// Two pools of a working set showing data mask 1000, each with alarm mask
// 3000 (high priority) beside it; the first is shown.
class AlarmServerTest : public SteppedServerTest {
protected:
    static constexpr std::uint16_t kShownBefore = 50;
    static constexpr std::uint16_t kAlarmPool = 60;

    void SetUp() override
    {
        namespace pw = vtpoolwriter;
        SteppedServerTest::SetUp();
        for (std::uint16_t id : {kShownBefore, kAlarmPool}) {
            auto* pool = new VTObjectPool(id);
            const pw::Bytes records = pw::Join({pw::WorkingSet(1).ActiveMask(1000).Children({{10, 0, 0}}),
                                                pw::DataMask(1000).Children({{10, 0, 0}}),
                                                pw::AlarmMask(3000).Priority(0).Children({{10, 0, 0}}),
                                                pw::Container(10).Size(20, 20)});
            ASSERT_EQ(pool->ParseObjects(records.data(), std::uint32_t(records.size())), 0u);
            vt.AddPool(pool);
            pools[id == kAlarmPool] = pool;
        }
        vt.ChangeActivePool(3, kShownBefore, 0xFFFF);
    }

    // The working set's Change Active Mask, through both stages.
    static void Change(VTObjectPool& pool, std::uint16_t mask)
    {
        VTSmallMessage message;
        const std::uint8_t bytes[8] = {0xAD, 1, 0, std::uint8_t(mask), std::uint8_t(mask >> 8), 0xFF, 0xFF, 0xFF};
        message.SetData(bytes, sizeof bytes, VT_MSG_KIND_ECU_TO_VT);
        message.SetSource(pool.GetObjectId());
        ASSERT_NE(pool.PreProcessMessage(message) & VT_RESULT_DEFER, 0u);
        EXPECT_EQ(pool.ProcessMessage(message), VT_RESULT_RESPOND);
    }

    VTObjectPool* pools[2] = {};
};

TEST_F(AlarmServerTest, AnAlarmComesToTheFrontBeforeThePassAndItsAcknowledgementToTheUserSettings)
{
    vt.GetUserSettings().GetBrightness().SetDimMode(true, true);
    ASSERT_TRUE(vt.IsDimActive());

    Change(*pools[1], 3000);
    EXPECT_TRUE(output.Contains("AlarmMaskManager: Exit dim mode immediately (alarm active)\n"));
    EXPECT_FALSE(vt.IsDimActive());
    EXPECT_EQ(vt.GetActivePoolId(), kShownBefore);
    RunPass();
    EXPECT_EQ(vt.GetActivePoolId(), kAlarmPool);
    EXPECT_TRUE(vt.GetAlarmMaskManager().IsAlarmShown());

    EXPECT_EQ(vt.OnDeleteObjectPool(kShownBefore, true), 0u);
    Change(*pools[1], 1000);
    EXPECT_TRUE(vt.GetAlarmMaskManager().GetAlarms().empty());
    EXPECT_EQ(vt.GetActivePoolId(), VT_POOL_USER_SETTINGS) << "the pool shown before was deleted";
}

// Each pass records the mask the front pool shows, which the pass's button
// records name as their parent: the data mask, then the alarm mask in front.
// Every sample block the sound output was handed, with the time base then.
class ToneCapture {
public:
    struct Block {
        std::uint32_t atMs;
        std::vector<std::int16_t> samples;
    };
    ToneCapture()
    {
        WaveOut::SetCaptureSink([this](const std::int16_t* samples, std::size_t count) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_blocks.push_back({TimerServiceGetTimestamp(), std::vector<std::int16_t>(samples, samples + count)});
        });
    }
    ~ToneCapture() { WaveOut::SetCaptureSink({}); }
    std::vector<Block> Blocks()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_blocks;
    }

private:
    std::mutex m_lock;
    std::vector<Block> m_blocks;
};

TEST_F(AlarmServerTest, AnAlarmSoundsItsAcousticSignalAtItsLevel)
{
    namespace pw = vtpoolwriter;
    const pw::Bytes silent = pw::AlarmMask(3001).Priority(0).AcousticSignal(3).Children({{10, 0, 0}});
    ASSERT_EQ(pools[1]->ParseObjects(silent.data(), std::uint32_t(silent.size())), 0u);
    SetVolumeLevel(SM_LEVEL_SOFT, 20);
    SetVolumeLevel(SM_LEVEL_LOUD, 90);
    ToneCapture capture;

    // Signal 3: shown without sound. A tone of the test's own comes first.
    Change(*pools[1], 3001);
    RunPass();
    ASSERT_EQ(vt.GetActiveMaskId(), 3001);
    ASSERT_GT(PlaySimpleTone(1, 1000, 20, 0, 1, 50, 9), 0);
    ASSERT_TRUE(testsupport::WaitFor([&] {
        clock.Advance(2);
        return !capture.Blocks().empty();
    }));
    const auto marker = testsupport::FindBursts(capture.Blocks()[0].samples, WaveOut::kSampleRate);
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_NEAR(double(marker[0].length), 20.0 * WaveOut::kSampleRate / 1000, 30.0);
    clock.Advance(100);

    // Signal 0: ten 784 Hz tones of 100 ms, loud (their pauses are heard in
    // the program's audio file, where the device's own time counts).
    const std::size_t before = capture.Blocks().size();
    Change(*pools[1], 1000);
    Change(*pools[1], 3000);
    RunPass();
    ASSERT_EQ(vt.GetActiveMaskId(), 3000);
    ASSERT_TRUE(testsupport::WaitFor([&] {
        clock.Advance(2);
        return capture.Blocks().size() >= before + 10;
    }));
    const auto blocks = capture.Blocks();
    std::int32_t loudPeak = 0;
    for (std::size_t i = before; i < before + 10; ++i) {
        SCOPED_TRACE(i - before);
        const auto bursts = testsupport::FindBursts(blocks[i].samples, WaveOut::kSampleRate);
        ASSERT_EQ(bursts.size(), 1u);
        EXPECT_NEAR(double(bursts[0].length), 100.0 * WaveOut::kSampleRate / 1000, 30.0);
        // Two sign changes per period.
        EXPECT_NEAR(double(bursts[0].crossings), 2 * 784 * 0.1, 4.0);
        loudPeak = std::max(loudPeak, bursts[0].peak);
    }
    // At the loud level (90 %), not the soft one (20 %).
    EXPECT_NEAR(double(loudPeak), 0.9 * WaveOut::kFullScale, 0.02 * WaveOut::kFullScale);
}

TEST_F(AlarmServerTest, EachPassRecordsTheShownMask)
{
    EXPECT_EQ(vt.GetActiveMaskId(), 0xFFFF);
    RunPass();
    EXPECT_EQ(vt.GetActiveMaskId(), 1000);
    Change(*pools[1], 3000);
    RunPass();
    EXPECT_EQ(vt.GetActivePoolId(), kAlarmPool);
    EXPECT_EQ(vt.GetActiveMaskId(), 3000);
}

// A pool unloaded while its alarm is in front (its working set stopped its
// maintenance) takes the alarm with it: the pool shown before comes back and
// stays in front through the next pass.
TEST_F(AlarmServerTest, AnUnloadedPoolTakesItsAlarmWithIt)
{
    Change(*pools[1], 3000);
    RunPass();
    ASSERT_EQ(vt.GetActivePoolId(), kAlarmPool);
    EXPECT_EQ(vt.OnDeleteObjectPool(kAlarmPool, false), 0u);
    EXPECT_TRUE(vt.GetAlarmMaskManager().GetAlarms().empty());
    EXPECT_EQ(vt.GetActivePoolId(), kShownBefore);
    vt.Invalidate(0x40);
    RunPass();
    EXPECT_EQ(vt.GetActivePoolId(), kShownBefore);
    EXPECT_FALSE(vt.GetAlarmMaskManager().IsAlarmShown());
}

// The program's terminal with its threads, on the steady clock.
TEST(ServerThreads, StartsRendersAndStopsWithEveryThread)
{
    testsupport::OutputCapture output;
    Unit unit(false);
    VTStart();
    EXPECT_TRUE(testsupport::WaitFor([] { return Flag(SYNC_FLAG_INITIALIZED, COMP_VT); }));
    EXPECT_TRUE(testsupport::WaitFor([] { return VTGetRunningThreadMask() == 0xFDu; }))
        << std::hex << VTGetRunningThreadMask();
    EXPECT_TRUE(testsupport::WaitFor([] { return Flag(SYNC_FLAG_RUNNING, COMP_VT_STATUS); }));
    VTSetRenderEnabled(true);
    EXPECT_TRUE(VTIsRenderEnabled());
    EXPECT_TRUE(testsupport::WaitFor([] { return TheVT().IsFirstRenderDone(); }));

    // A snapshot never mixes two frames: frames are drawn whole under the
    // back buffer's lock, which the capture takes too.
    testsupport::TempDir dir("vtsnap");
    std::atomic<bool> painting{true};
    std::thread painter([&] {
        std::uint8_t colour = 1;
        while (painting.load()) {
            VTGraphicsLock(true);
            VTGALWin32& surface = TheVT().GetSurface();
            for (int y = 0; y < surface.GetHeight(); ++y)
                surface.FillRect(colour, 0, y, surface.GetWidth(), 1);
            VTGraphicsLock(false);
            colour = colour == 1 ? 2 : 1;
            TheVT().Invalidate(1);
        }
    });
    for (int shot = 0; shot < 20; ++shot) {
        const std::string path = dir.Str() + "/shot.bmp";
        ASSERT_EQ(CaptureScreenToFile(path.c_str()), 0u);
        const std::string bytes = testsupport::ReadFileBytes(path);
        ASSERT_GT(bytes.size(), 1078u);
        // RLE8 of whole frames: every pixel run has one colour.
        std::vector<int> colours;
        for (std::size_t i = 1078; i + 1 < bytes.size(); i += 2) {
            const auto count = static_cast<std::uint8_t>(bytes[i]);
            const auto value = static_cast<std::uint8_t>(bytes[i + 1]);
            if (count != 0) {
                if (colours.empty() || colours.back() != value)
                    colours.push_back(value);
            } else if (value >= 3) {
                ADD_FAILURE() << "absolute run in a uniform frame";
                break;
            }
        }
        EXPECT_EQ(colours.size(), 1u) << "shot " << shot;
    }
    painting = false;
    painter.join();

    VTStop();
    EXPECT_EQ(VTGetRunningThreadMask(), 0u);
    EXPECT_FALSE(Flag(SYNC_FLAG_RUNNING, COMP_VT));
    EXPECT_FALSE(Flag(SYNC_FLAG_INITIALIZED, COMP_VT_STATUS));
    EXPECT_TRUE(output.Contains("VT::Destroy()\n"));
    VTSetRenderEnabled(false);
}

// The render thread sleeps while rendering is off; switching rendering on
// ends that sleep at once, on the steady clock where the sleep would
// otherwise last its whole time.
TEST(ServerThreads, RenderingSwitchedOnEndsTheRenderOffSleep)
{
    Unit unit(false);
    VTSetRenderEnabled(false);
    std::atomic<bool> running{true};
    std::atomic<pid_t> sleeperId{0};
    std::atomic<bool> ended{false};
    std::thread sleeper([&] {
        sleeperId = testsupport::CurrentThreadId();
        VTSleepWhileRunning(running, 600000, TimerServiceGetTimestamp(), {}, [] { return VTIsRenderEnabled(); });
        ended = true;
    });
    ASSERT_TRUE(testsupport::WaitFor([&] { return sleeperId.load() != 0; }));
    EXPECT_TRUE(testsupport::WaitUntilBlocked(sleeperId.load()));
    EXPECT_FALSE(ended.load());
    VTSetRenderEnabled(true);
    EXPECT_TRUE(testsupport::WaitFor([&] { return ended.load(); }));
    running = false;
    SyncComponent::WakeWaiters();
    sleeper.join();
    VTSetRenderEnabled(false);
}

} // namespace
