#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "SoundManager/SoundManager.hpp"
#include "SoundManager/SoundManagerState.hpp"
#include "TestSupport/AudioCheck.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"

#include "SoundTestSupport.hpp"

namespace {

[[maybe_unused]] auto* const kPlatform = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
[[maybe_unused]] auto* const kHistories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using testsupport::FindBursts;

constexpr std::size_t SamplesOf(std::uint32_t ms) { return std::size_t(ms) * WaveOut::kSampleRate / 1000; }

// The sound manager's task on a hand-stepped clock, with the device's input
// captured: each block carries the time base at which it was handed on.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_AUDIODRIVER");
        TimerServiceSetClock(&clock);
        FSSetDataRoot(dir.Str());
        InitializeSoundManager();
    }
    void TearDown() override
    {
        ShutdownSoundManager();
        TimerServiceSetClock(nullptr);
    }

    // Waits until the task has handed on n blocks in all.
    bool Blocks(std::size_t n)
    {
        return testsupport::WaitFor([&] { return capture.Count() >= n; }) && capture.Count() == n;
    }
    // Waits until the request has left the queue.
    bool Done(std::int32_t serial)
    {
        return testsupport::WaitFor([&] { return QueueHolds(serial) == false; });
    }
    static bool QueueHolds(std::int32_t serial)
    {
        // A queued request answers StopSound; so would a stopped one, hence a
        // look at the playing bit of the head only after the queue moved on.
        return IsSoundPlaying(serial) != 0;
    }

    struct Heard {
        std::uint32_t atMs;
        std::size_t samples;
        std::size_t crossings;
        std::int32_t peak;
    };
    // Each block as one burst.
    std::vector<Heard> Listen()
    {
        std::vector<Heard> heard;
        for (const auto& block : capture.Blocks()) {
            const auto bursts = FindBursts(block.samples, WaveOut::kSampleRate);
            heard.push_back({block.atMs, block.samples.size(), bursts.empty() ? 0 : bursts[0].crossings,
                             bursts.empty() ? 0 : bursts[0].peak});
        }
        return heard;
    }

    testsupport::TempDir dir{"soundmgr"};
    SteppedClock clock;
    SoundCapture capture;
};

TEST_F(SoundManagerTest, ATonePlaysCountBurstsStartedAnIntervalApart)
{
    const std::int32_t serial = PlaySimpleTone(3, 1000, 200, 300, 8, 100, 0);
    ASSERT_EQ(serial, 1);
    ASSERT_TRUE(Blocks(1));
    EXPECT_TRUE(testsupport::WaitFor([&] { return IsSoundPlaying(serial) == 1; }));
    // Nothing more is handed on before the interval has passed: silence.
    clock.Advance(498);
    clock.Settle();
    EXPECT_EQ(capture.Count(), 1u);
    clock.Advance(2);
    ASSERT_TRUE(Blocks(2));
    clock.Advance(500);
    ASSERT_TRUE(Blocks(3));
    clock.Advance(500);
    ASSERT_TRUE(testsupport::WaitFor([&] { return IsSoundPlaying(serial) == 0; }));
    clock.Advance(1000);
    EXPECT_EQ(capture.Count(), 3u);

    const auto heard = Listen();
    for (std::size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(heard[i].atMs, 500 * i);
        EXPECT_EQ(heard[i].samples, SamplesOf(200));
        EXPECT_NEAR(double(heard[i].crossings), 400, 2);
        EXPECT_EQ(heard[i].peak, 32767);
    }
    const std::string log = testsupport::HistoryText(*SoundManagerLog());
    EXPECT_NE(log.find("PlayTone: cnt=3 frq=1000 onT=200 ofT=300 pri=8 hdl=0"), std::string::npos) << log;
    EXPECT_NE(log.find("Play: cnt=1 pri=8 vol=100 hdl=0 stat=1"), std::string::npos) << log;
}

TEST_F(SoundManagerTest, VolumeScalesTheAmplitude)
{
    for (std::uint8_t volume : {100, 40}) {
        PlaySimpleTone(1, 1000, 100, 0, 8, volume, 0);
        ASSERT_TRUE(testsupport::WaitFor([&] { return capture.Count() == (volume == 100 ? 1u : 2u); }));
        clock.Advance(100);
    }
    const auto heard = Listen();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].peak, 32767 * 40 / 100);
    EXPECT_NEAR(double(heard[1].peak) / heard[0].peak, 0.4, 0.001);
}

TEST_F(SoundManagerTest, AHigherPriorityOfAnotherNodePreEmptsAndTheToneResumes)
{
    const std::int32_t tone = PlaySimpleTone(3, 1000, 200, 300, 8, 100, 0);
    ASSERT_TRUE(Blocks(1));
    clock.Advance(100);
    const std::int32_t urgent = PlaySimpleTone(1, 2000, 100, 0, 24, 100, 5);
    ASSERT_GT(urgent, tone);
    // The new request wakes the task at once: the tone stops, the urgent one plays.
    ASSERT_TRUE(Blocks(2));
    clock.Advance(100);
    ASSERT_TRUE(Blocks(3));
    clock.Advance(500);
    ASSERT_TRUE(Blocks(4));
    clock.Advance(500);
    ASSERT_TRUE(testsupport::WaitFor([&] { return IsSoundPlaying(tone) == 0; }));
    clock.Advance(1000);
    EXPECT_EQ(capture.Count(), 4u);

    const auto heard = Listen();
    const std::uint32_t at[] = {0, 100, 200, 700};
    const std::size_t crossings[] = {400, 400, 400, 400};
    for (std::size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(heard[i].atMs, at[i]);
        EXPECT_NEAR(double(heard[i].crossings), double(crossings[i]), 2);
    }
    const std::string log = testsupport::HistoryText(*SoundManagerLog());
    EXPECT_NE(log.find("Cancel sound 1 (prior=8,node=0,id=0)"), std::string::npos) << log;
    // Interrupted, the first play counted: two remained.
    EXPECT_NE(log.find("Play: cnt=2 pri=8 vol=100 hdl=0 stat=1"), std::string::npos) << log;
}

TEST_F(SoundManagerTest, ANodesNewerRequestReplacesItsOlderOneAndAnotherNodeOfEqualPriorityIsRefused)
{
    const std::int32_t first = PlaySimpleTone(0xFFFF, 1000, 100, 100, 8, 100, 0);
    ASSERT_TRUE(Blocks(1));
    // Another node, same priority: refused while the first is queued.
    EXPECT_EQ(PlaySimpleTone(1, 1500, 100, 0, 8, 100, 3), -2);
    // A lower priority waits behind; the same node's newer request replaces.
    const std::int32_t lower = PlaySimpleTone(1, 500, 100, 0, 4, 100, 3);
    const std::int32_t second = PlaySimpleTone(1, 2000, 100, 0, 8, 100, 0);
    EXPECT_GT(second, first);
    // The task hears of it at once: the first stops and goes, the newer plays.
    ASSERT_TRUE(Blocks(2));
    EXPECT_TRUE(testsupport::WaitFor([&] { return IsSoundPlaying(first) == 0 && StopSound(first) == 0; }));
    clock.Advance(100);
    ASSERT_TRUE(Blocks(3));
    clock.Advance(100);
    ASSERT_TRUE(testsupport::WaitFor([&] { return StopSound(lower) == 0; }));
    clock.Advance(500);
    EXPECT_EQ(capture.Count(), 3u);
    const auto heard = Listen();
    EXPECT_NEAR(double(heard[1].crossings), 400, 2);  // 2000 Hz for 100 ms
    EXPECT_NEAR(double(heard[2].crossings), 100, 2);  // then the lower one at 500 Hz
    EXPECT_EQ(heard[1].atMs, 0u);
    EXPECT_EQ(heard[2].atMs, 100u);
}

TEST_F(SoundManagerTest, CountZeroCancelsTheNodesRequests)
{
    EXPECT_EQ(PlaySimpleTone(0, 1000, 100, 0, 8, 100, 0), -1);
    const std::int32_t serial = PlaySimpleTone(0xFFFF, 1000, 100, 100, 8, 100, 7);
    ASSERT_TRUE(Blocks(1));
    // A lower priority does not reach it; its own or a higher one does.
    EXPECT_EQ(PlaySimpleTone(0, 1000, 100, 0, 4, 100, 7), -1);
    EXPECT_EQ(PlaySimpleTone(0, 1000, 100, 0, 8, 100, 7), 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return IsSoundPlaying(serial) == 0; }));
    clock.Advance(1000);
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(StopSound(-1), 0);
    const std::string log = testsupport::HistoryText(*SoundManagerLog());
    EXPECT_NE(log.find("StopSound: sNum = -1"), std::string::npos) << log;
}

class ResidentSoundTest : public SoundManagerTest {
protected:
    void SetUp() override
    {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_AUDIODRIVER");
        TimerServiceSetClock(&clock);
        FSSetDataRoot(dir.Str());
        const std::filesystem::path folder = ContentPath("PlatformVT\\ResidentSounds", "x").parent_path();
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(testsupport::WritePythonWave(folder / "tone.wav", 1, WaveOut::kSampleRate, SamplesOf(100)));
        testsupport::WriteFileBytes(folder / "two.bsq", "BSQ!\n1000 50\n2000 50\n");
        testsupport::WriteFileBytes(ContentPath("PlatformVT", "Sounds.sdm"),
                                    "[FixedVolumeLevels]\nVolumeSoft = 30\n"
                                    "[ResidentSounds]\n2 = \"tone.wav\"\n137 = \"two.bsq\"\n");
        InitializeSoundManager();
        frames = testsupport::ReadPythonWaveFrames(folder / "tone.wav");
    }

    std::string frames;
};

TEST_F(ResidentSoundTest, CountsPlayOneMoreTimeAndForeverUntilStopped)
{
    struct Case {
        std::uint16_t count;
        std::size_t plays;
    };
    for (const Case& c : {Case{0, 1}, Case{2, 3}}) {
        SCOPED_TRACE(c.count);
        const std::size_t before = capture.Count();
        const std::int32_t serial = PlaySingleSound(137, c.count, 200, 10, SM_LEVEL_LOUD, 1);
        ASSERT_GT(serial, 0);
        for (std::size_t i = 1; i <= c.plays; ++i) {
            ASSERT_TRUE(Blocks(before + i));
            clock.Advance(200);
        }
        ASSERT_TRUE(testsupport::WaitFor([&] { return IsSoundPlaying(serial) == 0; }));
        clock.Advance(400);
        EXPECT_EQ(capture.Count(), before + c.plays);
    }
    const std::size_t before = capture.Count();
    const std::int32_t forever = PlaySingleSound(137, 0xFFFF, 200, 10, SM_LEVEL_LOUD, 1);
    for (std::size_t i = 1; i <= 5; ++i) {
        ASSERT_TRUE(Blocks(before + i));
        clock.Advance(200);
    }
    EXPECT_EQ(StopSound(forever), 1);
    ASSERT_TRUE(testsupport::WaitFor([&] { return IsSoundPlaying(forever) == 0; }));
    clock.Advance(1000);
    EXPECT_LE(capture.Count(), before + 6);

    // Each play of the sequence: 50 ms at 1000 Hz, then 50 ms at 2000 Hz.
    const auto blocks = capture.Blocks();
    EXPECT_EQ(blocks[0].samples.size(), 2 * SamplesOf(50));
    const auto bursts = FindBursts(blocks[0].samples, WaveOut::kSampleRate);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(double(bursts[0].crossings), 100 + 200, 3);
}

TEST_F(ResidentSoundTest, AWaveAtTheDeviceRateReachesTheDeviceSampleForSample)
{
    ASSERT_EQ(frames.size(), SamplesOf(100) * 2);
    for (std::int32_t level : {SM_LEVEL_LOUD, SM_LEVEL_SOFT}) {
        SCOPED_TRACE(level);
        const std::size_t before = capture.Count();
        const std::int32_t serial = PlaySingleSound(2, 0, 60, 10, level, 1);
        ASSERT_GT(serial, 0);
        ASSERT_TRUE(Blocks(before + 1));
        clock.Advance(100);
        ASSERT_TRUE(testsupport::WaitFor([&] { return IsSoundPlaying(serial) == 0; }));
        const auto block = capture.Blocks().back();
        ASSERT_EQ(block.samples.size() * 2, frames.size());
        const std::int32_t scale = GetVolumeLevel(level);
        for (std::size_t i = 0; i < block.samples.size(); ++i) {
            std::int16_t expected;
            std::memcpy(&expected, frames.data() + 2 * i, 2);
            ASSERT_EQ(block.samples[i], std::int16_t(expected * scale / 100)) << i;
        }
    }
}

TEST_F(ResidentSoundTest, UnknownSoundsAndLevelsAreRefused)
{
    testsupport::OutputCapture output;
    EXPECT_EQ(PlaySingleSound(99, 0, 60, 10, SM_LEVEL_USER, 1), -1);
    EXPECT_TRUE(output.Contains("PlaySingleSound: sID=99 is not resident"));
    EXPECT_EQ(PlaySingleSound(2, 0, 60, 10, 4, 1), -2);
    EXPECT_EQ(PlaySingleSound(2, 0, 60, 10, -1, 1), -2);
    clock.Advance(100);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(SoundManagerTest, NodeVolumesScaleTheirTonesAndBusNodesAreResetOnWake)
{
    // Node 20 is seen on a bus (above 14), node 3 is one of the display's own.
    EXPECT_EQ(SetNodeVolume(50, 20), SOUND_DONE);
    EXPECT_EQ(SetNodeVolume(50, 3), SOUND_DONE);
    EXPECT_EQ(SetNodeVolume(101, 20), SOUND_DEVICE_BUSY);
    auto volumeOf = [](std::uint32_t node) {
        SemaphoreGuard guard(*SoundManagerNameTableLock(), 100);
        return GetNodeVolume(node);
    };
    EXPECT_EQ(volumeOf(20), 50);
    EXPECT_EQ(volumeOf(21), 100);  // a new node starts at full volume

    // Node volume 50 with the user level 80 plays at 40.
    EXPECT_EQ(PlayToneForNode(1, 1000, 100, 0, 20), SOUND_DONE);
    ASSERT_TRUE(Blocks(1));
    EXPECT_EQ(Listen()[0].peak, 32767 * 40 / 100);
    clock.Advance(100);

    EXPECT_EQ(ResetBusNodeVolumes(), 1);
    EXPECT_EQ(volumeOf(20), 100);
    EXPECT_EQ(volumeOf(3), 50);

    // While the table is held elsewhere, the calls give up after 100 ms.
    {
        SemaphoreGuard held(*SoundManagerNameTableLock());
        EXPECT_EQ(SetNodeVolume(10, 20), SOUND_DEVICE_BUSY);
        EXPECT_EQ(ResetBusNodeVolumes(), 0);
        EXPECT_EQ(PlayToneForNode(1, 1000, 100, 0, 20), SOUND_DONE);
    }
    EXPECT_EQ(volumeOf(20), 100);
    clock.Advance(200);
    EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(SoundManagerTest, ShutDownEndsAPlayThatWouldLastForEver)
{
    PlaySimpleTone(0xFFFF, 1000, 100, 100, 8, 100, 0);
    ASSERT_TRUE(Blocks(1));
    // The clock stands still: only the shut-down can end the wait.
    ShutdownSoundManager();
    EXPECT_EQ(PlaySimpleTone(1, 1000, 100, 0, 8, 100, 0), -2);
}

}  // namespace
