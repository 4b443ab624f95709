#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "TestSupport/AudioCheck.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "WaveOut/WaveOut.hpp"

namespace {

using testsupport::AudioBurst;
using testsupport::FindBursts;

// Collects what the device is handed.
class Capture {
public:
    Capture()
    {
        WaveOut::SetCaptureSink([this](const std::int16_t* samples, std::size_t count) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_blocks.emplace_back(samples, samples + count);
        });
    }
    ~Capture() { WaveOut::SetCaptureSink({}); }

    std::vector<std::vector<std::int16_t>> Blocks()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_blocks;
    }

private:
    std::mutex m_lock;
    std::vector<std::vector<std::int16_t>> m_blocks;
};

class WaveOutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Headless, so the device is the silent one unless a test names another.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("SDL_AUDIODRIVER");
    }
    void TearDown() override { WaveOut::Close(); }

    std::vector<std::int16_t> Samples(const std::string& bytes)
    {
        std::vector<std::int16_t> samples(bytes.size() / 2);
        if (!samples.empty())
            std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    testsupport::TempDir dir{"waveout"};
    Capture capture;
};

constexpr std::size_t SamplesOf(std::uint32_t ms) { return std::size_t(ms) * WaveOut::kSampleRate / 1000; }

TEST_F(WaveOutTest, ToneSequencesBecomeSineBurstsOfTheirFrequencyDurationAndVolume)
{
    struct Burst {
        std::size_t startMs, lengthMs;
        std::uint32_t frequency;
    };
    struct Case {
        const char* name;
        std::vector<WaveOut::ToneEntry> entries;
        std::uint8_t volume;
        std::size_t totalMs;
        std::vector<Burst> bursts;
    };
    const Case cases[] = {
        {"one tone at full volume", {{1000, 200}}, 100, 200, {{0, 200, 1000}}},
        {"volume 40", {{1000, 200}}, 40, 200, {{0, 200, 1000}}},
        {"a pause then a tone", {{0, 100}, {2000, 100}}, 100, 200, {{100, 100, 2000}}},
        {"two tones then a pause", {{1000, 200}, {1500, 100}, {0, 50}}, 70, 350, {{0, 300, 0}}},
        {"above half the sample rate is silence", {{11026, 100}, {65536, 20}}, 100, 120, {}},
        {"volume 0 is silence", {{1000, 100}}, 0, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = capture.Blocks().size();
        WaveOut::PlayToneSequence(c.entries.data(), c.entries.size(), c.volume);
        const auto blocks = capture.Blocks();
        ASSERT_EQ(blocks.size(), before + 1);
        const std::vector<std::int16_t>& samples = blocks.back();
        EXPECT_EQ(samples.size(), SamplesOf(std::uint32_t(c.totalMs)));
        const std::vector<AudioBurst> found = FindBursts(samples, WaveOut::kSampleRate);
        ASSERT_EQ(found.size(), c.bursts.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            // A sine starts at 0: its first loud sample comes a little after.
            EXPECT_NEAR(double(found[i].start), double(SamplesOf(std::uint32_t(c.bursts[i].startMs))), 5);
            EXPECT_NEAR(double(found[i].length), double(SamplesOf(std::uint32_t(c.bursts[i].lengthMs))), 10);
            if (c.bursts[i].frequency != 0) {
                EXPECT_NEAR(double(found[i].crossings), 2.0 * c.bursts[i].frequency * c.bursts[i].lengthMs / 1000, 2);
            }
            EXPECT_NEAR(found[i].peak, WaveOut::kFullScale * c.volume / 100, 2);
        }
    }
}

TEST_F(WaveOutTest, HeadlessUsesTheSilentDriverAndStopDropsWhatIsQueued)
{
    const WaveOut::ToneEntry tone{440, 10000};
    ASSERT_TRUE(WaveOut::PlayToneSequence(&tone, 1, 50));
    EXPECT_EQ(WaveOut::DriverName(), "dummy");
    // Ten seconds cannot have been played yet; after the stop only what the
    // device had not yet read of the moments before it is left.
    EXPECT_GT(WaveOut::QueuedSamples(), SamplesOf(5000));
    WaveOut::Stop();
    EXPECT_LT(WaveOut::QueuedSamples(), SamplesOf(1000));
}

TEST_F(WaveOutTest, AnExplicitDriverIsRespected)
{
    const std::filesystem::path file = dir.Path() / "out.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    const WaveOut::ToneEntry tones[] = {{0, 50}, {1000, 200}, {0, 50}};
    ASSERT_TRUE(WaveOut::PlayToneSequence(tones, 3, 100));
    EXPECT_EQ(WaveOut::DriverName(), "disk");
    // The disk driver writes the device's stream in real time: silence while
    // nothing is queued, then the tone.
    std::vector<AudioBurst> bursts;
    ASSERT_TRUE(testsupport::WaitFor([&] {
        const std::vector<std::int16_t> written = Samples(testsupport::ReadFileBytes(file));
        bursts = FindBursts(written, WaveOut::kSampleRate);
        return written.size() > SamplesOf(300) && bursts.size() == 1 && bursts[0].start + bursts[0].length + SamplesOf(40) < written.size();
    }));
    EXPECT_NEAR(double(bursts[0].length), double(SamplesOf(200)), 10);
    EXPECT_NEAR(double(bursts[0].crossings), 400, 2);
}

// No sound device: the sounds are dropped, and the program says so once, as
// a warning, however often it is asked to play and the device is closed.
TEST_F(WaveOutTest, WithoutASoundDeviceOneWarningAndNoError)
{
    testsupport::OutputCapture output;
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const WaveOut::ToneEntry tone{440, 50};
    for (int i = 0; i < 3; ++i) {
        WaveOut::PlayToneSequence(&tone, 1, 50);
        EXPECT_EQ(WaveOut::DriverName(), "") << "no device";
        WaveOut::Close();
    }
    EXPECT_EQ(output.Count("WaveOut: WARNING - "), 1u) << output.Text();
    EXPECT_TRUE(output.Contains("sounds are not heard")) << output.Text();
    EXPECT_FALSE(output.Contains("ERROR")) << output.Text();
}

TEST_F(WaveOutTest, WaveDataIsDecodedIntoTheDeviceFormat)
{
    const std::filesystem::path atRate = dir.Path() / "mono22050.wav";
    ASSERT_TRUE(testsupport::WritePythonWave(atRate, 1, 22050, 4410));
    const std::string wave = testsupport::ReadFileBytes(atRate);
    const std::vector<std::int16_t> frames = Samples(testsupport::ReadPythonWaveFrames(atRate));
    ASSERT_EQ(frames.size(), 4410u);

    // At the device's own rate the samples arrive as they are, scaled by the volume.
    for (std::uint8_t volume : {100, 50}) {
        SCOPED_TRACE(int(volume));
        ASSERT_TRUE(WaveOut::PlayWave(reinterpret_cast<const std::uint8_t*>(wave.data()), wave.size(), volume));
        const std::vector<std::int16_t> got = capture.Blocks().back();
        ASSERT_EQ(got.size(), frames.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], std::int16_t(frames[i] * volume / 100)) << i;
    }

    // Stereo at 44100 Hz becomes mono at 22050 Hz: as long, the same pitch.
    const std::filesystem::path stereo = dir.Path() / "stereo44100.wav";
    ASSERT_TRUE(testsupport::WritePythonWave(stereo, 2, 44100, 44100));
    const std::string stereoWave = testsupport::ReadFileBytes(stereo);
    ASSERT_TRUE(WaveOut::PlayWave(reinterpret_cast<const std::uint8_t*>(stereoWave.data()), stereoWave.size(), 100));
    const std::vector<AudioBurst> bursts = FindBursts(capture.Blocks().back(), WaveOut::kSampleRate);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(double(bursts[0].length), double(SamplesOf(1000)), 30);
    EXPECT_NEAR(double(bursts[0].crossings), 880, 4);

    // Not a wave: refused, nothing handed on.
    const std::size_t before = capture.Blocks().size();
    const std::uint8_t junk[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'J', 'U', 'N', 'K'};
    EXPECT_FALSE(WaveOut::PlayWave(junk, sizeof junk, 100));
    EXPECT_EQ(capture.Blocks().size(), before);
}

TEST_F(WaveOutTest, MuLawWaveMatchesAnIndependentDecoder)
{
    if (!testsupport::HaveSox())
        GTEST_SKIP() << "needs Debian's sox";
    const std::filesystem::path pcm = dir.Path() / "pcm.wav";
    const std::filesystem::path ulaw = dir.Path() / "ulaw.wav";
    const std::filesystem::path decoded = dir.Path() / "decoded.raw";
    ASSERT_TRUE(testsupport::WritePythonWave(pcm, 1, 22050, 2205));
    ASSERT_TRUE(testsupport::RunSox({pcm.string(), "-e", "u-law", "-b", "8", ulaw.string()}));
    ASSERT_TRUE(testsupport::RunSox({ulaw.string(), "-t", "raw", "-e", "signed-integer", "-b", "16", decoded.string()}));
    const std::string wave = testsupport::ReadFileBytes(ulaw);
    ASSERT_EQ(std::uint8_t(wave[20]), 7);  // the format tag sox wrote
    const std::vector<std::int16_t> expected = Samples(testsupport::ReadFileBytes(decoded));
    ASSERT_EQ(expected.size(), 2205u);
    ASSERT_TRUE(WaveOut::PlayWave(reinterpret_cast<const std::uint8_t*>(wave.data()), wave.size(), 100));
    const std::vector<std::int16_t> got = capture.Blocks().back();
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], expected[i], 0) << i;
}

}  // namespace
