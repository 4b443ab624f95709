#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "Cabshell/Palette.hpp"
#include "KXD4/FwRaster.hpp"
#include "KXD4/IO_NRV.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedRegionLock.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PalettePng.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/RecordingClient.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "VI/CKXD4EAppSettings.hpp"
#include "VI/CKXD4EVI.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIAPIContext.hpp"
#include "BuildPaths.hpp"

namespace {

namespace fs = std::filesystem;
using Bytes = testsupport::RecordingClient::Bytes;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

const Bytes kMarker = {0xC7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Control Audio Signal as ISO 11783-6 lays it out: activations, frequency,
// on-time and off-time, little-endian, padded to eight bytes.
Bytes AudioSignal(std::uint8_t activations, std::uint16_t hz, std::uint16_t on, std::uint16_t off)
{
    return {0xA3,
            activations,
            static_cast<std::uint8_t>(hz),
            static_cast<std::uint8_t>(hz >> 8),
            static_cast<std::uint8_t>(on),
            static_cast<std::uint8_t>(on >> 8),
            static_cast<std::uint8_t>(off),
            static_cast<std::uint8_t>(off >> 8)};
}

class KXD4EVITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(recorder.Ready());
        recorder.Attach(client, client.Pool());
        client.GetContext().runFlag = 1;
    }
    void TearDown() override { client.GetContext().runFlag = 0; }

    // What the client sent since the last look, up to the marker.
    std::vector<Bytes> Sent()
    {
        VIAPI_SendMessage(kMarker.data(), &client.GetContext());
        std::vector<Bytes> out;
        for (;;) {
            const std::vector<Bytes> taken = recorder.Take(1);
            if (taken.empty())
                return out;
            for (const Bytes& m : taken) {
                if (m == kMarker)
                    return out;
                out.push_back(m);
            }
        }
    }

    fs::path ComponentSettings()
    {
        char path[kFSMaxPath];
        EXPECT_NE(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "StartUp", "ComponentSettings.sdm", path,
                            sizeof path),
                  0);
        return FSHostPath(path);
    }

    testsupport::TempDir root{"kxd4e"};
    testsupport::RecordingClient recorder{root.Str().c_str()};
    CKXD4EVI client;
};

TEST_F(KXD4EVITest, SettingsFollowTheTwoSectionsWithTheirDefaults)
{
    struct Case {
        const char* file;  // nullptr: no file
        std::uint8_t mode;
        bool sound;
    };
    const Case cases[] = {
        {nullptr, 2, true},
        {"[Other]\nEnabled = 0\n", 2, true},
        {"[KXD4Emulator]\nEnabled = 0\n", 0, true},
        {"[KXD4Emulator]\nEnabled = 1\n", 1, true},
        {"[KXD4Emulator]\nEnabled = 3\n", 2, true},
        {"[KXD4Emulator]\nEnabled = 7\n[Sound]\nEnabled = 2\n", 2, false},
        {"[Sound]\nEnabled = 0\n", 2, false},
        {"[Sound]\nEnabled = 1\n", 2, true},
    };
    const fs::path path = ComponentSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file != nullptr ? c.file : "no file");
        fs::remove(path);
        if (c.file != nullptr)
            testsupport::WriteFileBytes(path, c.file);
        testsupport::OutputCapture out;
        CKXD4EAppSettings settings;
        settings.Load();
        EXPECT_EQ(settings.enabledMode, c.mode);
        EXPECT_EQ(settings.sound, c.sound);
        EXPECT_EQ(out.Contains("KXD4E: Could not open startup settings file, using defaults.\n"), c.file == nullptr);
    }
}

TEST_F(KXD4EVITest, APressGivesTheKeyOnceAndTheLastPressWins)
{
    ASSERT_EQ(client.Pool().CreatePageAndButtons(), 0u);
    auto* p = static_cast<CKXD4EButton*>(client.Pool().FindObject(1016, 6));
    auto* nine = static_cast<CKXD4EButton*>(client.Pool().FindObject(1007, 6));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(nine, nullptr);
    struct Step {
        CKXD4EButton* button;
        std::uint16_t id;
        std::uint8_t code;  // 0 released, 1 pressed, 2 held, 3 aborted
        std::uint8_t pendingAfter;
    };
    pendingKey = 0;
    const Step steps[] = {
        {p, 1016, 1, 1},    {p, 1016, 2, 1},     {p, 1016, 0, 1}, {p, 1016, 3, 1},
        {nine, 1007, 1, 23}, {nine, 1007, 0, 23}, {p, 1016, 1, 1},
    };
    for (const Step& s : steps) {
        s.button->OnButtonActivation(s.code, s.id, CKXD4EVI::kDataMask, 0);
        EXPECT_EQ(pendingKey.load(), s.pendingAfter) << "button " << s.id << " code " << int(s.code);
        pendingKey.store(s.pendingAfter == 1 && s.code == 3 ? 0 : pendingKey.load());
    }
    // The whole key table: every button gives its own code.
    const std::uint16_t buttons[] = {1016, 1017, 1018, 1019, 1062, 1063, 1064, 1065, 1066, 1067, 1068, 1008,
                                     1015, 1014, 1002, 1009, 1003, 1011, 1005, 1012, 1006, 1013, 1007};
    for (std::size_t i = 0; i < std::size(buttons); ++i)
        EXPECT_EQ(CKXD4EButton::KeyCodeOf(buttons[i]), i + 1);
    EXPECT_EQ(CKXD4EButton::KeyCodeOf(1001), 0);
}

TEST_F(KXD4EVITest, ALanguageChangeToTheCurrentCodeSendsNothing)
{
    client.SetLanguage("en");
    Sent();
    EXPECT_EQ(client.OnLanguageChange("en", true, false), 0u);
    EXPECT_EQ(client.OnLanguageChange("EN", true, false), 0u);
    EXPECT_TRUE(Sent().empty());
    // Before the pool is accepted a new code is only stored.
    client.GetContext().state = VIAPIState::StartupRequestsSent;
    EXPECT_EQ(client.OnLanguageChange("de", true, false), 0u);
    EXPECT_EQ(client.GetLanguage(), "de");
    EXPECT_TRUE(Sent().empty());
    testsupport::OutputCapture out;
    EXPECT_EQ(client.OnLanguageChange(nullptr, true, false), 0u);
    EXPECT_TRUE(out.Contains("KXD4E: ERROR - OnLanguageChange called with pLanguage = NULL\n"));
}

// The terminal's language commands come on the message pump while the
// connection sets the language it loads the pool in: one owner at a time,
// so the code is always one of those given, never two halves.
TEST_F(KXD4EVITest, TheLanguageIsAlwaysOneCodeWhileThePumpAndTheConnectionSetIt)
{
    client.GetContext().state = VIAPIState::StartupRequestsSent;
    client.SetLanguage("en");
    constexpr int kChanges = 2000;
    std::thread pump([&] {
        for (int i = 0; i < kChanges; ++i)
            client.OnLanguageChange(i % 2 == 0 ? "DE" : "fr", true, false);
    });
    int torn = 0;
    for (int i = 0; i < kChanges; ++i) {
        client.SetLanguage(i % 2 == 0 ? "en" : "it");
        const std::string code = client.GetLanguage();
        torn += code == "en" || code == "it" || code == "de" || code == "fr" ? 0 : 1;
    }
    pump.join();
    EXPECT_EQ(torn, 0);
    EXPECT_TRUE(Sent().empty());
}

// The firmware is offered the terminal's language command, never the client
// engine's defaults: offered those, it would take them into its image and
// count the terminal's own command, when it came, as a change of settings.
TEST_F(KXD4EVITest, TheFirmwareIsOfferedOnlyALanguageCommandTheTerminalSent)
{
    VIAPIContext& context = client.GetContext();
    EXPECT_FALSE(client.AwaitLanguageData(0).has_value());

    ASSERT_TRUE(VIAPI_IsEngineActive());
    std::thread terminal([&] {
        context.languageCode[0] = 'd';
        context.languageCode[1] = 'e';
        context.decimalSymbol = 1;
        context.timeFormat = 1;
        context.dateFormat = 2;
        context.genericUnitSystem = 1;
        context.responseFlags |= VIAPI_RESP_LANGUAGE;
        VIAPI_NotifyChange(&context);
    });
    const auto data = client.AwaitLanguageData(60000);
    terminal.join();
    ASSERT_TRUE(data.has_value());
    // Decimal symbol in bits 7-6 and time format in bits 5-4 of byte 2, the
    // date format, the unit system in bits 1-0 of byte 5.
    EXPECT_EQ(*data, (std::array<std::uint8_t, 8>{'d', 'e', 0x50, 2, 0, 1, 0, 0}));
}

TEST_F(KXD4EVITest, TheAlarmPageRaisesTheAlarmMaskOnlyWhenAnotherWorkingSetIsVisible)
{
    constexpr std::uint8_t kOwn = 128;
    // The emulator is the visible working set: it keeps its data mask.
    client.OnVTStatusMessage(kOwn, 257, 0xFFFF, 0, 0);
    Sent();
    client.SelectMask(false, kOwn);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(client.GetCurrentMask(), 257);

    client.OnVTStatusMessage(0x26, 1000, 0xFFFF, 0, 0);
    Sent();
    client.SelectMask(false, kOwn);
    const std::vector<Bytes> raised = Sent();
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_EQ(raised[0], (Bytes{0xB0, 0x1D, 0x04, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(raised[1], (Bytes{0xAD, 0x00, 0x01, 0x1D, 0x04, 0xFF, 0xFF, 0xFF}));
    // Once raised it stays up for further alarm pages; a normal page drops it.
    client.SelectMask(false, kOwn);
    EXPECT_TRUE(Sent().empty());
    client.SelectMask(true, kOwn);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0xAD, 0x00, 0x01, 0x01, 0x01, 0xFF, 0xFF, 0xFF}}));
}

// The firmware's message-center alarms: shown with the alarm objects of
// their kind, taken away by value.
TEST_F(KXD4EVITest, AMessageCenterAlarmIsEnqueuedWithItsKindsObjectsAndDequeuedByValue)
{
    Sent();
    client.MessageCenterAlarm(true, 1, 0x80E7);
    client.MessageCenterAlarm(true, 2, 0x2603);
    client.MessageCenterAlarm(false, 2, 0x80E7);
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (Bytes{0x61, 0x09, 0xE7, 0x80, 0x47, 0x04, 0x46, 0x04, 0xFF, 0xFF}));
    EXPECT_EQ(sent[1], (Bytes{0x61, 0x0A, 0x03, 0x26, 0x49, 0x04, 0x48, 0x04, 0xFF, 0xFF}));
    EXPECT_EQ(sent[2], (Bytes{0x61, 0x00, 0xE7, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(KXD4EVITest, ASetBitLandsInItsBufferByteAndTheTerminalIsToldToRedraw)
{
    ASSERT_EQ(client.Pool().CreatePageAndButtons(), 0u);
    CKXD4EDisplayPage* page = client.Pool().DisplayPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->Buffer(), nullptr);
    std::vector<std::uint8_t> video(kKXD4VideoBytes, 0);
    struct Pixel {
        std::uint32_t x, y;
    };
    const Pixel pixels[] = {{0, 0}, {199, 319}, {5, 9}, {120, 200}};
    const std::uint32_t offset = HalPageOffset(2);
    for (const Pixel& p : pixels)
        video[offset + kKXD4PageHead + kKXD4ColumnBytes * p.x + p.y / 8] |= static_cast<std::uint8_t>(0x80 >> (p.y % 8));
    Sent();
    // A page that is not shown is not drawn.
    client.Render(video.data(), offset, 0);
    EXPECT_TRUE(Sent().empty());
    client.Render(video.data(), offset, offset);
    std::vector<std::uint8_t> expected(CKXD4EDisplayPage::kBufferBytes, 230);
    for (const Pixel& p : pixels)
        expected[(319 - p.y) * 200 + p.x] = 0;
    EXPECT_EQ(std::vector<std::uint8_t>(page->Buffer(), page->Buffer() + expected.size()), expected);
    const std::uint32_t region = page->GetSharedRegionId();
    EXPECT_EQ(Sent(), (std::vector<Bytes>{{0xAF, 0xE9, 0x03, 200, static_cast<std::uint8_t>(region),
                                           static_cast<std::uint8_t>(region >> 8),
                                           static_cast<std::uint8_t>(region >> 16),
                                           static_cast<std::uint8_t>(region >> 24)}}));
}

// The terminal copies the picture out on its own task while the firmware
// draws the next one: under the region's content lock, as the terminal
// takes it, every copy is one whole picture, never one half drawn.
TEST_F(KXD4EVITest, TheTerminalsCopyOfThePictureIsNeverHalfDrawn)
{
    ASSERT_EQ(client.Pool().CreatePageAndButtons(), 0u);
    CKXD4EDisplayPage* page = client.Pool().DisplayPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->Buffer(), nullptr);
    const std::shared_ptr<std::mutex> content = SharedData_RegionContentLock(page->GetSharedRegionId());
    ASSERT_NE(content, nullptr);
    // An empty page draws all white (230), a full one all black (0).
    const std::uint32_t offset = HalPageOffset(2);
    std::vector<std::uint8_t> empty(kKXD4VideoBytes, 0), full(kKXD4VideoBytes, 0);
    std::fill(full.begin() + offset + kKXD4PageHead, full.begin() + offset + kKXD4PageHead + kKXD4PageColumns,
              std::uint8_t{0xFF});
    constexpr int kDraws = 200;
    std::atomic<int> drawn{0};
    std::thread firmware([&] {
        for (int i = 0; i < kDraws; ++i) {
            page->Draw((i % 2 == 0 ? empty : full).data(), offset);
            drawn = i + 1;
        }
    });
    int halfDrawn = 0, copies = 0;
    std::vector<std::uint8_t> copy(CKXD4EDisplayPage::kBufferBytes);
    do {
        {
            std::lock_guard hold(*content);
            std::memcpy(copy.data(), page->Buffer(), copy.size());
        }
        ++copies;
        const bool whole = std::all_of(copy.begin(), copy.end(), [&](std::uint8_t b) { return b == copy[0]; });
        halfDrawn += whole && (copy[0] == 230 || copy[0] == 0) ? 0 : 1;
    } while (drawn.load() < kDraws);
    firmware.join();
    EXPECT_EQ(halfDrawn, 0) << "of " << copies << " copies";
    EXPECT_EQ(std::vector<std::uint8_t>(page->Buffer(), page->Buffer() + copy.size()),
              std::vector<std::uint8_t>(copy.size(), 0));
}

// The pool with its language part and VT+ file; without the VT+ file the
// load fails with its own step, although its message says "Warning".
TEST_F(KXD4EVITest, ThePoolLoadsWithItsPartsAndAMissingVTPlusFileFailsTheLoad)
{
    ASSERT_TRUE(FSInstallGeneratedContent((std::string(NRV_BINARY_DIR) + "/content").c_str()));
    {
        testsupport::OutputCapture out;
        EXPECT_EQ(client.Pool().Load(&client.GetContext(), "en"), 0u);
        EXPECT_TRUE(out.Contains("KXD4E: pool transfer completed\n"));
        ASSERT_NE(client.Pool().DisplayPage(), nullptr);
    }
    char path[kFSMaxPath];
    ASSERT_NE(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "KXD4EmulatorVI", "KXD4EmulatorPool.vtp", path,
                        sizeof path),
              0);
    ASSERT_TRUE(fs::remove(FSHostPath(path)));
    CKXD4EVI second;
    recorder.Attach(second, second.Pool());
    second.GetContext().runFlag = 1;
    testsupport::OutputCapture out;
    EXPECT_EQ(second.Pool().Load(&second.GetContext(), "en"), 4u);
    EXPECT_TRUE(out.Contains("KXD4E: Warning - LoadVTPlusFile() failed\n"));
    second.GetContext().runFlag = 0;
}

constexpr std::uint32_t kStillConnecting = 0xFFFFFFFFu;

// A stop asked for while the client connects ends the connection before a
// terminal is found; the client then never comes up, and its enabled bit
// goes with it: the stop would otherwise wait for it to come up. Nor is the
// cut-short connection an error.
TEST_F(KXD4EVITest, AConnectionCutShortByTheStopTakesDownTheEnabledBitQuietly)
{
    DebugHistoryInit();
    ASSERT_NE(GetSyncComponent(), nullptr);
    const CompMask_T initializedBefore =
        SyncComponent::GetEverSetFlag(SYNC_FLAG_INITIALIZED) & COMP_KXD4E_MAIN;
    SyncComponent::SetQuitRequested(true);
    testsupport::OutputCapture out;
    CKXD4EVI connecting;
    std::atomic<std::uint32_t> result{kStillConnecting};
    const std::uint32_t queue = ISOGetClientMsgQueue(recorder.Receiver());
    std::thread connect([&] { result = connecting.ConnectVT(queue, 0x26, 0, false); });
    // The node's own claim runs on the stepped clock; only then does the
    // connection look at the stop.
    const bool ended = testsupport::WaitFor([&] {
        if (result.load() != kStillConnecting)
            return true;
        ISOTheStack().WaitForPasses(2);
        recorder.Clock().Advance(10);
        return false;
    });
    if (!ended)
        VIAPI_StopAll();
    connect.join();
    SyncComponent::SetQuitRequested(false);
    ASSERT_TRUE(ended);
    EXPECT_NE(result.load(), 0u);
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_ENABLED) & COMP_KXD4E_MAIN, 0u);
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_INITIALIZED) & COMP_KXD4E_MAIN, 0u);
    EXPECT_EQ(SyncComponent::GetEverSetFlag(SYNC_FLAG_INITIALIZED) & COMP_KXD4E_MAIN, initializedBefore);
    EXPECT_FALSE(out.Contains("ERROR"));
    connecting.Shutdown();
}

// Woken after a sleep the emulator pauses before it reconnects: the warm boot,
// which waits for every application to run, is not held by that pause, and a
// stop asked for meanwhile ends it. The test's clock stands still throughout,
// so only the stop can end the pause.
TEST_F(KXD4EVITest, AWakeRunsAtOnceAndAStopEndsThePauseBeforeTheReconnect)
{
    DebugHistoryInit();
    ASSERT_NE(GetSyncComponent(), nullptr);
    const auto running = [] { return (SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & COMP_KXD4E_MAIN) != 0; };
    NRVReset();
    client.OnPowerChange(POWER_STATE_SLEEP_PEND);
    ASSERT_FALSE(running());
    std::atomic<bool> woken{false};
    std::thread wake([&] {
        client.OnPowerChange(POWER_STATE_NORMAL);
        woken = true;
    });
    const bool ranAtOnce = testsupport::WaitFor(running);
    const bool pausing = !woken.load();
    SyncComponent::SetQuitRequested(true);
    wake.join();
    SyncComponent::SetQuitRequested(false);
    EXPECT_TRUE(ranAtOnce);
    EXPECT_TRUE(pausing) << "the pause ended with the clock standing still";
    EXPECT_TRUE(woken.load());
    NRVReset();
}

TEST_F(KXD4EVITest, ToneSequencesPlayStepByStepAndAStopSilencesOnlyWhatPlays)
{
    CKXD4EAudio audio;
    VIAPIContext* context = &client.GetContext();
    Sent();
    // Sound 2: low then long high, three times, then nothing.
    std::vector<std::int32_t> waits = {audio.PlayStep(true, 2, context)};
    for (std::int32_t wait = waits.back(); wait >= 0;)
        waits.push_back(wait = audio.PlayStep(false, 0, context));
    EXPECT_EQ(waits, (std::vector<std::int32_t>{150, 600, 150, 600, 150, 600, -1}));
    const Bytes low = AudioSignal(1, 523, 150, 0), high = AudioSignal(1, 784, 600, 0);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{low, high, low, high, low, high}));
    // Nothing plays: a stop sends nothing.
    EXPECT_EQ(audio.PlayStep(true, 0, context), -1);
    EXPECT_TRUE(Sent().empty());

    // Sound 1 repeats until stopped; a stop silences it with all four zero.
    EXPECT_EQ(audio.PlayStep(true, 1, context), 150);
    for (int step = 0; step < 5; ++step)
        EXPECT_EQ(audio.PlayStep(false, 0, context), 150);
    EXPECT_EQ(Sent().size(), 6u);
    EXPECT_EQ(audio.PlayStep(true, 0, context), -1);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{AudioSignal(0, 0, 0, 0)}));

    // Sound 3: one short tone; 7 and above act as a stop.
    EXPECT_EQ(audio.PlayStep(true, 3, context), 60);
    EXPECT_EQ(audio.PlayStep(false, 0, context), -1);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{AudioSignal(1, 523, 60, 0)}));
    EXPECT_EQ(audio.PlayStep(true, 4, context), 60);
    EXPECT_EQ(audio.PlayStep(true, 7, context), -1);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{AudioSignal(1, 784, 60, 0), AudioSignal(0, 0, 0, 0)}));
}

TEST_F(KXD4EVITest, TheToneTaskPlaysFromItsQueueAndIgnoresEverythingWithSoundOff)
{
    struct Case {
        bool sound;
            };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.sound ? "sound on" : "sound off");
        CKXD4EAudio audio;
        Sent();
        ASSERT_EQ(audio.Start(&client.GetContext(), c.sound), 0u);
        EXPECT_NE(MsgQFindByName("KXD4EAudioQ"), MSGQ_NULL_ID);
        const std::uint8_t three = 3;
        ASSERT_EQ(MsgQSend(audio.GetQueue(), &three, 1, 0, 0), 0);
        if (c.sound) {
            EXPECT_EQ(recorder.Take(1), (std::vector<Bytes>{AudioSignal(1, 523, 60, 0)}));
        }
        const std::uint8_t four = 4;
        MsgQSend(audio.GetQueue(), &four, 1, 0, 0);
        if (c.sound) {
            EXPECT_EQ(recorder.Take(1), (std::vector<Bytes>{AudioSignal(1, 784, 60, 0)}));
        }
        audio.Stop();
        // With sound on, the stop's 0 may silence the last tone if it comes
        // within its 60 ms; nothing else is sent.
        const std::vector<Bytes> sent = Sent();
        EXPECT_LE(sent.size(), c.sound ? 1u : 0u);
        for (const Bytes& m : sent)
            EXPECT_EQ(m, AudioSignal(0, 0, 0, 0));
    }
}

}  // namespace

namespace {

// Everything the raster draws, on the page the terminal shows.
void DrawTestPage()
{
    auto text = [](int x, int y, std::uint8_t font, std::uint8_t colour, const std::string& s) {
        std::vector<std::uint8_t> record = {0x90, static_cast<std::uint8_t>(s.size() + 1), 0x14};
        record.insert(record.end(), s.begin(), s.end());
        gGfxX = static_cast<std::int16_t>(x);
        gGfxY = static_cast<std::int16_t>(y);
        gGfxFont = font;
        gGfxColour = colour;
        GfxDrawText(record.data());
    };
    gGfxLayer = 1;
    gGfxColour = 0;
    gGfxThick = 2;
    gGfxX = 0;
    gGfxY = 294;
    GfxHLine(200);
    text(2, 300, 16, 0, "Test page 16");
    text(2, 276, 14, 0, "Font 14: AaBbGgJj \xC4\xD6\xDC\xDF \xE9");
    text(2, 258, 12, 0, "Font 12: The quick brown fox, 0-9.");
    gGfxX = 0;
    gGfxY = 236;
    gGfxColour = 0;
    GfxFillRect(200, 18);
    text(4, 237, 16, 1, "Inverse 16 ^A^B^C");
    text(2, 214, 46, 0, "-12\x0F" "5+");
    text(80, 214, 48, 0, "\x0E" "3\x0F" "14\x10");
    text(2, 188, 52, 0, "1234567890");
    gGfxColour = 0;
    gGfxX = 4;
    gGfxY = 140;
    GfxTab(70, 37);
    gGfxX = 90;
    gGfxY = 140;
    GfxTabOutline(70, 37);
    gGfxX = 170;
    gGfxY = 140;
    gGfxThick = 1;
    GfxLine(196, 180);
    for (unsigned i = 0; i < kIconCount; ++i) {
        gGfxX = static_cast<std::int16_t>(4 + (i % 7) * 28);
        gGfxY = static_cast<std::int16_t>(96 - (i / 7) * 32);
        gGfxColour = 0;
        GfxBitmap(kIcons[i].image, kIcons[i].mask, i % 2 == 1);
    }
    gGfxX = 0;
    gGfxY = 0;
    gGfxThick = 1;
    GfxHLine(200);
}

}  // namespace

// The raster's output through the real picture path, against the committed
// image (looked at by eye when it was made).
TEST_F(KXD4EVITest, TheRasterTestPageShowsAsItsGoldenPicture)
{
    ASSERT_EQ(client.Pool().CreatePageAndButtons(), 0u);
    CKXD4EDisplayPage* page = client.Pool().DisplayPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->Buffer(), nullptr);
    NRVReset();
    NRV().video = std::make_unique<std::uint8_t[]>(kKXD4VideoBytes);
    GfxReset();
    gGfxMargin = true;
    DrawTestPage();
    const std::uint32_t offset = HalPageOffset(1);
    client.Render(NRVVideoMemory(), offset, offset);
    testsupport::PaletteImage actual;
    actual.width = 200;
    actual.height = 320;
    actual.pixels.assign(page->Buffer(), page->Buffer() + CKXD4EDisplayPage::kBufferBytes);
    NRVReset();

    const std::string name = "kxd4_raster_test_page.png";
    testsupport::PaletteImage golden;
    const bool read = testsupport::ReadPalettePng(std::string(KXD4E_GOLDEN_DIR) + "/" + name, golden);
    if (read && golden.width == actual.width && golden.height == actual.height && golden.pixels == actual.pixels)
        return;
    testsupport::PngPalette palette{};
    for (int i = 0; i < 256; ++i)
        palette[i] = {DisplayPalette()[i].red, DisplayPalette()[i].green, DisplayPalette()[i].blue};
    const std::string out = std::string(NRV_BINARY_DIR) + "/kxd4e-actual-" + name;
    testsupport::WritePalettePng(out, actual, palette);
    ADD_FAILURE() << name << (read ? " differs from its golden image" : " has no golden image")
                  << "; the drawn image is " << out;
}
