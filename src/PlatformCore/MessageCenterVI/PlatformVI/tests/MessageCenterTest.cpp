#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CANLogger/CanLogger.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "PlatformVI/CToolTask.hpp"
#include "PlatformVI/PlatformVIApp.hpp"
#include "PlatformVI/PlatformVIBase.hpp"
#include "PlatformVI/PlatformVIKX3.hpp"
#include "PlatformVI/PlatformSettingsTable.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "VIAPIFixture.hpp"
#include "VIObjectsTestSupport.hpp"
#include "BuildPaths.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTScreenItem.hpp"
#include "VTObjectsTestSupport.hpp"

#include "RecordingTools.hpp"

// The message center's list, soft keys and settings pages against the client
// engine's fake terminal: requests as the terminal forwards them, and what
// the client sends back.

namespace {

using namespace viapi_test;
using platformvi_test::Call;
using platformvi_test::RecordingTools;
using viobjects_test::SentSoFar;
namespace fs = std::filesystem;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

constexpr std::uint8_t kOwnAddress = 0x2A;
constexpr std::uint8_t kQueue = 0x08;
constexpr std::uint8_t kMarked = 0x10;

// PC_UPDATE_MC_ALARM as the terminal forwards a queue request: the block
// length as the terminal counts it unless given.
Bytes QueueRequest(std::uint8_t action, std::uint16_t alarm, std::uint8_t sender, const std::string& title,
                   const std::string& text = "", const std::string& third = "", int blockLength = -1)
{
    Bytes bytes = {0x62, std::uint8_t(action | kQueue), std::uint8_t(alarm), std::uint8_t(alarm >> 8), sender, 0xFF,
                   0xFF};
    const std::size_t block = blockLength >= 0 ? std::size_t(blockLength) : title.size() + text.size() + third.size() + 3;
    bytes.push_back(std::uint8_t(block));
    bytes.push_back(std::uint8_t(block >> 8));
    for (const std::string* s : {&title, &text, &third}) {
        bytes.insert(bytes.end(), s->begin(), s->end());
        bytes.push_back(0);
    }
    return bytes;
}

Bytes RemoveRequest(std::uint8_t action, std::uint16_t alarm, std::uint8_t sender)
{
    return {0x62, std::uint8_t(action & 0x17), std::uint8_t(alarm), std::uint8_t(alarm >> 8), sender, 0xFF, 0xFF, 0xFF};
}

// The indicator state: byte 1 and the announced title.
struct Indicator {
    std::uint8_t state;
    std::string title;
    bool operator==(const Indicator&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Indicator& indicator)
{
    return out << "{" << int(indicator.state) << ", \"" << indicator.title << "\"}";
}

class MessageCenterTest : public VIAPIFixture {
protected:
    void SetUp() override
    {
        VIAPIFixture::SetUp();
        PlatformVIResetState();
        app = std::make_unique<PlatformVIKX3>();
        Found(app->GetContext());
        app->GetContext().ownAddress = kOwnAddress;
        {
            std::lock_guard guard(app->ListLock());
            app->Messages().CreateList();
        }
        app->CreateWidgets();
        (void)Sent();
    }
    void TearDown() override
    {
        app.reset();
        PlatformVIResetState();
        VIAPIFixture::TearDown();
    }

    void FromTerminal(const Bytes& bytes)
    {
        VTLargeMessage message;
        ASSERT_TRUE(message.SetData(bytes.data(), std::uint32_t(bytes.size()), VT_MSG_KIND_VT_TO_ECU));
        app->HandleMessage(&message);
    }
    void SoftKey(std::uint16_t key, std::uint8_t code)
    {
        FromTerminal({0x00, code, std::uint8_t(key), std::uint8_t(key >> 8), 0xEC, 0x03, 1, 0xFF});
    }
    void Touch(std::uint16_t key)
    {
        SoftKey(key, 1);
        SoftKey(key, 0);
    }
    void OperatorChanges(std::uint16_t input, std::uint32_t value)
    {
        FromTerminal({0x05, std::uint8_t(input), std::uint8_t(input >> 8), 0xFF, std::uint8_t(value),
                      std::uint8_t(value >> 8), std::uint8_t(value >> 16), std::uint8_t(value >> 24)});
    }

    std::vector<Bytes> Sent() { return SentSoFar(app->GetContext()); }
    // The indicator messages among what was sent since the last look.
    std::vector<Indicator> Indicators()
    {
        std::vector<Indicator> states;
        for (const Bytes& m : Sent()) {
            if (m.empty() || m[0] != 0x62)
                continue;
            EXPECT_GE(m.size(), 10u);
            const std::size_t length = std::size_t(m[7] | m[8] << 8);
            EXPECT_EQ(m.size(), 10 + length) << "ten bytes longer than the title";
            EXPECT_EQ(m.back(), 0) << "the title ends with a zero";
            for (std::size_t k = 2; k <= 6; ++k)
                EXPECT_EQ(m[k], 0) << "byte " << k;
            states.push_back({m[1], std::string(m.begin() + 9, m.begin() + 9 + std::ptrdiff_t(length))});
        }
        return states;
    }
    std::vector<std::string> Titles()
    {
        std::vector<std::string> titles;
        for (const auto& item : app->Messages().GetLister().Items())
            titles.push_back(item->Title());
        return titles;
    }
    // The text last sent to a string variable.
    static std::string LastText(const std::vector<Bytes>& sent, std::uint16_t id)
    {
        std::string text = "(none)";
        for (const Bytes& m : sent)
            if (m.size() >= 5 && m[0] == 0xB3 && (m[1] | m[2] << 8) == id) {
                const std::size_t length = std::size_t(m[3] | m[4] << 8);
                text.assign(m.begin() + 5, m.begin() + 5 + std::ptrdiff_t(std::min(length, m.size() - 5)));
            }
        return text;
    }
    static bool Has(const std::vector<Bytes>& sent, const Bytes& prefix)
    {
        return std::any_of(sent.begin(), sent.end(),
                           [&](const Bytes& m) { return m.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), m.begin()); });
    }
    static Bytes ChangeMask(std::uint16_t mask) { return {0xAD, 0x00, 0x01, std::uint8_t(mask), std::uint8_t(mask >> 8)}; }

    std::unique_ptr<PlatformVIKX3> app;
};

}  // namespace

// Priorities 2, 0, 2 list as the 0, then the second 2, then the first; each
// new message announces the first unseen one in list order, its title cut to
// ten characters. A repeat of alarm id and sender replaces the old message at
// its sorted place.
TEST_F(MessageCenterTest, MessagesSortByPriorityAndTheIndicatorAnnouncesTheFirstUnseen)
{
    FromTerminal(QueueRequest(2, 1, 0x80, "Tank level is low", "Refill soon"));
    FromTerminal(QueueRequest(0, 2, 0x81, "Boom fault", "Section 3"));
    FromTerminal(QueueRequest(2, 3, 0x80, "Wind", "Gusts"));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Boom fault", "Wind", "Tank level is low"}));
    const std::vector<Indicator> announced = Indicators();
    EXPECT_EQ(announced, (std::vector<Indicator>{{0x0A, "Tank level"}, {0x08, "Boom fault"}, {0x08, "Boom fault"}}));

    // The first message again, from the same sender: still one, new stamp.
    const DateTime before = app->Messages().GetLister().Items().back()->Arrival();
    DateTime later = DateTime::Now();
    ASSERT_TRUE(later.AddSeconds(600));
    ASSERT_TRUE(later.SetSystemClock(2));
    FromTerminal(QueueRequest(2, 1, 0x80, "Tank empty"));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Boom fault", "Tank empty", "Wind"}));
    const PlatformVIMessage* replaced = std::next(app->Messages().GetLister().Items().begin())->Get();
    EXPECT_GE(DateTime::Difference(replaced->Arrival(), before), 600);
    // The same alarm id from another sender is another message.
    FromTerminal(QueueRequest(2, 1, 0x99, "Other"));
    EXPECT_EQ(app->Messages().GetLister().NumberOfListItems(), 4);
}

// Opening the list clears the indicator until the next message; removing the
// first of three clears it although two remain.
TEST_F(MessageCenterTest, OpeningTheListAndRemovingTheFirstClearTheIndicator)
{
    RecordingTools tools;
    for (std::uint16_t alarm = 1; alarm <= 3; ++alarm)
        FromTerminal(QueueRequest(std::uint8_t(alarm - 1), alarm, 0x80, "Message " + std::to_string(alarm)));
    (void)Indicators();

    Touch(PlatformVIBase::kMessageListKey);
    const std::vector<Bytes> sent = Sent();
    EXPECT_TRUE(Has(sent, ChangeMask(1193)));
    std::vector<Indicator> states;
    for (const Bytes& m : sent)
        if (m[0] == 0x62)
            states.push_back({m[1], std::string(m.begin() + 9, m.end() - 1)});
    EXPECT_EQ(states, (std::vector<Indicator>{{3, ""}}));
    // Already clear: the terminal's own request to show the list sends it
    // no second time.
    FromTerminal({0x60, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_TRUE(Indicators().empty());

    FromTerminal(QueueRequest(2, 4, 0x80, "Fresh"));
    EXPECT_EQ(Indicators(), (std::vector<Indicator>{{0x0A, "Fresh"}})) << "the seen ones are not announced";
    FromTerminal(RemoveRequest(0, 1, 0x80));
    EXPECT_EQ(Indicators(), (std::vector<Indicator>{{3, ""}}));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Message 2", "Fresh", "Message 3"}));
    // A removal that matches nothing changes nothing.
    FromTerminal(RemoveRequest(1, 9, 0x80));
    EXPECT_EQ(app->Messages().GetLister().NumberOfListItems(), 3);
    EXPECT_TRUE(Indicators().empty());
}

// The 101st message pushes out the last one of the list.
TEST_F(MessageCenterTest, TheHundredAndFirstMessageDropsTheLast)
{
    for (std::uint16_t alarm = 0; alarm <= 100; ++alarm)
        FromTerminal(QueueRequest(0, alarm, 0x80, "M" + std::to_string(alarm)));
    const auto& items = app->Messages().GetLister().Items();
    ASSERT_EQ(items.size(), 100u);
    EXPECT_EQ(items.front()->Title(), "M100");
    EXPECT_EQ(items.back()->Title(), "M1") << "M0, the oldest, went";
}

// Marked messages go when mask 1193 stops being visible; the others stay.
TEST_F(MessageCenterTest, MarkedMessagesGoWhenTheListIsLeft)
{
    FromTerminal(QueueRequest(1, 1, 0x80, "Keep"));
    FromTerminal(QueueRequest(1 | kMarked, 2, 0x80, "Passing"));
    app->OnVTStatusMessage(kOwnAddress, 1193, 1004, 0, 0xFE);
    app->OnVTStatusMessage(kOwnAddress, 1193, 1004, 0, 0xFE);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Passing", "Keep"}));
    app->OnVTStatusMessage(kOwnAddress, 1334, 1004, 0, 0xFE);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Keep"}));
}

// 12-hour time and date format 3: the row shows the short year, the clock
// the long one; the clock is rewritten only when its minute changes.
TEST_F(MessageCenterTest, RowAndClockFollowTheTerminalsFormats)
{
    app->GetContext().timeFormat = 1;
    app->GetContext().dateFormat = 3;
    DateTime when;
    ASSERT_TRUE(when.SetLocalDate(2009, 3, 7));
    ASSERT_TRUE(when.SetLocalTime(13, 5, 0));
    ASSERT_TRUE(when.SetSystemClock(2));
    FromTerminal(QueueRequest(1, 7, 0x80, "Timed"));
    app->OnVTStatusMessage(0x26, 1000, 0xFFFF, 0, 0xFE);
    const std::vector<Bytes> sent = Sent();
    MessageCenterDisplayEntry* row = app->Messages().GetLister().GetDisplayEntry(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(LastText(sent, row->TimeVariable()->GetObjectId()), "03-07-09 1:05pm");
    EXPECT_EQ(LastText(sent, MessageCenter::kClockVariable), "03-07-2009 1:05pm");
    EXPECT_TRUE(Has(sent, {0xAF, std::uint8_t(row->Background()->GetObjectId()),
                           std::uint8_t(row->Background()->GetObjectId() >> 8), 5, 0x66, 0x04}))
        << "the row's background takes fill 1126";

    app->OnVTStatusMessage(0x26, 1000, 0xFFFF, 0, 0xFE);
    EXPECT_EQ(LastText(Sent(), MessageCenter::kClockVariable), "(none)") << "same minute";

    // Midnight and noon in 12-hour form, and a 24-hour terminal.
    const struct {
        int format;
        unsigned hour;
        const char* expected;
    } cases[] = {{1, 0, "03-07-09 12:05am"}, {1, 12, "03-07-09 12:05pm"}, {0, 13, "03-07-09 13:05"}};
    for (const auto& c : cases) {
        app->GetContext().timeFormat = c.format;
        DateTime at = when;
        ASSERT_TRUE(at.SetLocalTime(c.hour, 5, 0));
        EXPECT_STREQ(app->Messages().FormatTime(at, true), c.expected);
    }
}

// A block length beyond the message, or a string without its zero, lists
// the message with blank texts; nothing past the message is read.
TEST_F(MessageCenterTest, MalformedTextBlocksListWithBlankTexts)
{
    Bytes longBlock = QueueRequest(0, 1, 0x80, "Title", "Text", "", 200);
    Bytes unterminated = {0x62, 0x08, 2, 0, 0x80, 0xFF, 0xFF, 8, 0, 'N', 'o', 'z', 'e', 'r', 'o', '!', '!'};
    Bytes shortHeader = {0x62, 0x09, 3, 0, 0x80, 0xFF, 0xFF};
    Bytes textOnly = QueueRequest(0, 4, 0x80, "", "Only text", "Third");
    for (const Bytes* request : {&longBlock, &unterminated, &shortHeader, &textOnly})
        FromTerminal(*request);
    const auto& items = app->Messages().GetLister().Items();
    ASSERT_EQ(items.size(), 4u);
    std::vector<std::vector<std::string>> texts;
    for (const auto& item : items)
        texts.push_back({item->Title(), item->Text(), item->ThirdText()});
    EXPECT_EQ(texts, (std::vector<std::vector<std::string>>{
                         {" ", "Only text", "Third"}, {" ", " ", " "}, {" ", " ", " "}, {" ", " ", " "}}));
}

// With tool 1 busy the message list, update, settings and Network Info keys
// do nothing; the OBD tool's key asks Network Info to leave first; asleep no
// tool opens.
TEST_F(MessageCenterTest, SoftKeysAskTheToolsToLeaveTheScreenFirst)
{
    RecordingTools tools;
    tools.AnswerRelease(TOOL_ID_OBD, 0);
    for (std::uint16_t key : {1020, 1041, 1119, 1100, 1106}) {
        SCOPED_TRACE(testing::Message() << "key " << key);
        SoftKey(key, 0);
        EXPECT_EQ(tools.Take(), (std::vector<Call>{{TOOL_ID_OBD, TOOL_CMD_RELEASE_SCREEN, 0, 0}}));
        const std::vector<Bytes> sent = Sent();
        EXPECT_FALSE(std::any_of(sent.begin(), sent.end(), [](const Bytes& m) { return m[0] == 0xAD || m[0] == 0x62; }));
    }

    tools.AnswerRelease(TOOL_ID_OBD, 1);
    SoftKey(1087, 0);
    EXPECT_EQ(tools.Take(), (std::vector<Call>{{TOOL_ID_NETWORK_INFO, TOOL_CMD_RELEASE_SCREEN, 0, 0},
                                               {TOOL_ID_OBD, TOOL_CMD_OPEN_TOOL, 1087, 0}}));
    SoftKey(1106, 1);
    EXPECT_EQ(tools.Take(), (std::vector<Call>{{TOOL_ID_OBD, TOOL_CMD_SOFT_KEY_PRESSED, 1106, 0},
                                               {TOOL_ID_NETWORK_INFO, TOOL_CMD_SOFT_KEY_PRESSED, 1106, 0}}));
    SoftKey(1106, 0);
    EXPECT_EQ(tools.Take(), (std::vector<Call>{{TOOL_ID_OBD, TOOL_CMD_RELEASE_SCREEN, 0, 0},
                                               {TOOL_ID_NETWORK_INFO, TOOL_CMD_OPEN_TOOL, 1106, 0}}));
    SoftKey(1041, 0);
    EXPECT_TRUE(Has(Sent(), ChangeMask(1042)));
    (void)tools.Take();

    app->OnPowerChange(POWER_STATE_SLEEP_IMMINENT);
    (void)tools.Take();
    for (std::uint16_t key : {1087, 1094, 1100, 1106}) {
        SoftKey(key, 0);
        EXPECT_TRUE(tools.Take().empty()) << "key " << key;
    }
}

// The language code the pool already has: the list's rows are written
// again in it, and nothing else happens: no pool part goes to the terminal,
// the tools hear nothing and the companions hear of no change.
TEST_F(MessageCenterTest, ARepeatedLanguageCodeOnlyRefreshesTheList)
{
    RecordingTools tools;
    std::vector<std::pair<std::string, bool>> heard;
    static std::vector<std::pair<std::string, bool>>* s_heard = nullptr;
    s_heard = &heard;
    PlatformVICompanions companions;
    companions.language = [](const char* code, bool changed) { s_heard->emplace_back(code, changed); };
    PlatformVISetCompanions(&companions);
    FromTerminal(QueueRequest(1, 1, 0x80, "Boom fault", "Section 3"));
    app->OnLanguageChange("de", false, true);
    char current[3];
    app->CurrentLanguage(current);
    ASSERT_STREQ(current, "de");
    (void)Sent();
    (void)tools.Take();
    heard.clear();

    app->OnLanguageChange("de", true, true);
    const std::vector<Bytes> sent = Sent();
    MessageCenterDisplayEntry* row = app->Messages().GetLister().GetDisplayEntry(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(LastText(sent, row->TitleVariable()->GetObjectId()), "Boom fault") << "the first row is written again";
    EXPECT_FALSE(std::any_of(sent.begin(), sent.end(), [](const Bytes& m) { return m[0] == 0x11 || m[0] == 0x12; }))
        << "no pool data, no End of Object Pool";
    EXPECT_TRUE(tools.Take().empty());
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, bool>>{{"de", false}}));
    PlatformVISetCompanions(nullptr);
}

// A press of the settings key held 3.5 s shows the service section, a second
// one re-activates the settings page (which hides it); 2 s changes nothing.
TEST_F(MessageCenterTest, HoldingTheSettingsKeySwitchesTheServiceLevel)
{
    RecordingTools tools;
    const Bytes showSection = {0xA0, std::uint8_t(1369), std::uint8_t(1369 >> 8), 1};
    const Bytes hideSection = {0xA0, std::uint8_t(1369), std::uint8_t(1369 >> 8), 0};
    const struct {
        std::uint32_t heldMs;
        std::uint32_t level;
        bool shows;
        int settingsMasks;  // Change Active Mask 1334 sent
    } presses[] = {{3500, 2, true, 1}, {2000, 2, false, 1}, {3500, 1, false, 2}, {2000, 1, false, 1}};
    for (const auto& press : presses) {
        SCOPED_TRACE(testing::Message() << "held " << press.heldMs << " ms");
        SoftKey(1119, 1);
        clock.Advance(press.heldMs);
        SoftKey(1119, 0);
        EXPECT_EQ(app->ServiceLevel(), press.level);
        const std::vector<Bytes> sent = Sent();
        EXPECT_EQ(Has(sent, showSection), press.shows);
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                                [](const Bytes& m) { return Has({m}, ChangeMask(1334)); }),
                  press.settingsMasks);
        // The terminal reports the page: at level 1 it hides the section.
        app->OnVTChangeActiveMask(1334, 0, 0xFFFF, 0xFFFF);
        EXPECT_EQ(Has(Sent(), hideSection), press.level == 1);
    }
}

namespace {

// A temporary data root with the three settings files.
class PlatformSettingsTest : public MessageCenterTest {
protected:
    void SetUp() override
    {
        MessageCenterTest::SetUp();
        Write(FS_PATH_PERSISTENT, "StartUp", "ComponentSettings.sdm",
              "[BasicPerfMon]\nBPMEnabled = 1\n[KXD4Emulator]\nEnabled = 2\n");
        Write(FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm", "[LayoutManager]\nEnabled = 1\n[VTAuxControls]\nEnabled = 0\n");
        Write(FS_PATH_VERSIONED, "KX3Applications", "GlobalSettings.sdm",
              "[WindView]\nWindViewBufSize = 4096\nWindViewTaskEvents = 1\n[CanLog]\nCANLogOn = 0\n");
    }
    static std::string Path(std::int32_t kind, const char* folder, const char* file)
    {
        return FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, kind, folder, file));
    }
    static void Write(std::int32_t kind, const char* folder, const char* file, const std::string& text)
    {
        const std::string path = Path(kind, folder, file);
        fs::create_directories(fs::path(path).parent_path());
        testsupport::WriteFileBytes(path, text);
    }
    static std::uint32_t Stored(std::int32_t kind, const char* folder, const char* file, const char* section,
                                const char* key)
    {
        std::uint32_t value = 0xDEAD;
        ScopedSettingsFile settings(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, kind, folder, file, 0, 0));
        if (settings)
            SDGetValue(settings.Get(), section, key, SD_TYPE_UNSIGNED, &value, sizeof value);
        return value;
    }
    static std::uint32_t Component(const char* section, const char* key)
    {
        return Stored(FS_PATH_PERSISTENT, "StartUp", "ComponentSettings.sdm", section, key);
    }
    // The value last sent to an input.
    static std::int64_t LastValue(const std::vector<Bytes>& sent, std::uint16_t id)
    {
        std::int64_t value = -1;
        for (const Bytes& m : sent)
            if (m.size() >= 8 && m[0] == 0xA8 && (m[1] | m[2] << 8) == id)
                value = std::int64_t(m[4] | m[5] << 8 | m[6] << 16 | std::uint32_t(m[7]) << 24);
        return value;
    }
};

}  // namespace

// The lists write their keys through their value maps.
TEST_F(PlatformSettingsTest, ListChoicesWriteTheirKeys)
{
    const struct {
        std::uint16_t input;
        std::uint32_t index;
        const char* section;
        const char* key;
        std::uint32_t stored;
    } cases[] = {
        {1122, 0, "BasicPerfMon", "BPMEnabled", 2},
        {1122, 2, "BasicPerfMon", "BPMEnabled", 0},
        {1132, 1, "KXD4Emulator", "Enabled", 1},
        {1133, 0, "QXAApps", "Enabled", 1},
        {1400, 1, "ControllerReprog", "Enabled", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << c.input << " index " << c.index);
        OperatorChanges(c.input, c.index);
        EXPECT_EQ(Component(c.section, c.key), c.stored);
    }
    OperatorChanges(1143, 1);
    EXPECT_EQ(Stored(FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm", "VTAuxControls", "Enabled"), 0u);
    OperatorChanges(1189, 8192);
    EXPECT_EQ(Stored(FS_PATH_VERSIONED, "KX3Applications", "GlobalSettings.sdm", "WindView", "WindViewBufSize"), 8192u);
    OperatorChanges(1224, 1);
    EXPECT_EQ(Stored(FS_PATH_VERSIONED, "KX3Applications", "GlobalSettings.sdm", "WindView", "WindViewMemoryEvents"), 1u);
}

// Opening a settings page shows every input with its stored value: a stored
// "VTAuxControls" 0 as disabled, an absent key as the part it switches reads
// it (a stored 0 when no part does).
TEST_F(PlatformSettingsTest, OpeningAPageShowsTheStoredValues)
{
    for (std::uint16_t mask : {1120, 1180, 1334}) {
        SCOPED_TRACE(testing::Message() << "mask " << mask);
        app->OnVTChangeActiveMask(mask, 0, 0xFFFF, 0xFFFF);
        const std::vector<Bytes> sent = Sent();
        const struct {
            std::uint16_t input;
            std::int64_t shown;
        } expected[] = {
            {1122, 1}, {1132, 0},  // stored 1 and 2
            {1133, 0},             // absent: on, as the applications read it
            {1134, 0}, {1143, 1},  // stored 1 (enabled) and 0 (disabled)
            {1146, 1}, {1400, 0}, {1181, 1},
            {1189, 4096}, {1220, 1}, {1221, 0}, {1428, 0},
            {1436, -1},  // not loaded: it has no key
        };
        for (const auto& e : expected)
            EXPECT_EQ(LastValue(sent, e.input), e.shown) << "input " << e.input;
    }
}

// With none of the keys stored, each list that switches a component shows
// what that component does when it reads the absent key: controller updates
// on, the performance monitor and the emulator automatic, the applications
// and the layout manager on.
TEST_F(PlatformSettingsTest, AnAbsentKeyShowsAsItsComponentReadsIt)
{
    Write(FS_PATH_PERSISTENT, "StartUp", "ComponentSettings.sdm", "// nothing set\n");
    Write(FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm", "// nothing set\n");
    const struct {
        std::uint16_t input;
        std::uint32_t componentReads;
        std::int64_t shown;  // the list index
    } cases[] = {
        {1400, 1, 0},  // "Enabled"
        {1122, 2, 0},  // "Automatic"
        {1132, 2, 0},  // "Automatic"
        {1133, 1, 0},  // "Enabled"
        {1134, 1, 0},  // "Enabled"
    };
    app->OnVTChangeActiveMask(1120, 0, 0xFFFF, 0xFFFF);
    const std::vector<Bytes> sent = Sent();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << c.input);
        const PlatformSetting* setting = PlatformSettingFind(c.input);
        ASSERT_NE(setting, nullptr);
        EXPECT_EQ(PlatformSettingRead(*setting), c.componentReads);
        EXPECT_EQ(LastValue(sent, c.input), c.shown);
    }
}

// The CAN log switch stores its key and starts the logger; the steering
// diagnostics switch sends its value to the vehicle gateway's queue.
TEST_F(PlatformSettingsTest, SwitchesActAtOnce)
{
    const std::uint32_t gateway = MsgQCreate(8, 64);
    ASSERT_EQ(MsgQSetName(gateway, "GdNetAccessQ"), 0);
    for (const std::uint32_t value : {1u, 0u}) {
        OperatorChanges(1436, value);
        std::vector<std::uint8_t> message(64);
        const int length = MsgQReceive(gateway, message.data(), std::uint32_t(message.size()), 0);
        ASSERT_EQ(length, 24);
        std::uint32_t type = 0, body = 0;
        std::memcpy(&type, message.data(), 4);
        std::memcpy(&body, message.data() + 20, 4);
        EXPECT_EQ(type, 0x020300D7u);
        EXPECT_EQ(body, value);
    }
    MsgQDelete(gateway);

    quiet.Clear();
    OperatorChanges(1428, 1);
    EXPECT_EQ(Stored(FS_PATH_VERSIONED, "KX3Applications", "GlobalSettings.sdm", "CanLog", "CANLogOn"), 1u);
    EXPECT_TRUE(quiet.Contains("CanLogger: STARTED")) << quiet.Text();
    EXPECT_NE(CanLoggerHistory(), nullptr);
    OperatorChanges(1428, 0);
    EXPECT_TRUE(quiet.Contains("CanLogger: STOPPED")) << quiet.Text();
}

// A settings file that cannot be written: the key keeps its value, the input
// shows it again and one line says so.
TEST_F(PlatformSettingsTest, AnUnwritableFileLeavesTheStoredValueShown)
{
    const std::string path = Path(FS_PATH_PERSISTENT, "StartUp", "ComponentSettings.sdm");
    const std::string before = testsupport::ReadFileBytes(path);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Modes do not stop the superuser: this thread touches files as nobody,
    // the folders above opened for it to pass.
    std::vector<std::pair<fs::path, fs::perms>> opened;
    bool asNobody = false;
    if (::geteuid() == 0) {
        for (fs::path above = fs::path(path).parent_path(); above != above.root_path(); above = above.parent_path()) {
            const fs::perms perms = fs::status(above).permissions();
            if ((perms & fs::perms::others_exec) == fs::perms::none) {
                fs::permissions(above, fs::perms::others_exec, fs::perm_options::add);
                opened.emplace_back(above, perms);
            }
        }
        // The group too: a folder of the superuser's group would judge by its
        // group bits.
        ::setfsgid(65534);
        ::setfsuid(65534);
        asNobody = ::setfsuid(static_cast<uid_t>(-1)) == 65534;
    }
    quiet.Clear();
    OperatorChanges(1122, 0);
    const std::vector<Bytes> sent = Sent();
    ::setfsuid(0);
    ::setfsgid(0);
    for (const auto& [folder, perms] : opened)
        fs::permissions(folder, perms);
    ::chmod(path.c_str(), 0644);
    if (::geteuid() == 0 && !asNobody)
        GTEST_SKIP() << "the file could not be closed to this thread";

    EXPECT_EQ(testsupport::ReadFileBytes(path), before);
    EXPECT_EQ(LastValue(sent, 1122), 1) << "stored 1 shows as index 1" << quiet.Text();
    EXPECT_EQ(quiet.Count("PlatformVI: ERROR - could not store BasicPerfMon BPMEnabled"), 1u) << quiet.Text();
}

namespace {

// The message center's list as a terminal draws it: the pool file, the
// objects the list built at run time, then every command the client sent.
class DrawnList {
public:
    explicit DrawnList(VIObjectPool& client)
    {
        const std::string file = std::string(NRV_GENERATED_CONTENT_DIR) +
                                 "/NAND Flash/sys/V_VERSION/PlatformVI/KX3MessageCenter/KX3PlatformVIPool.iop";
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> base{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_FALSE(base.empty()) << file;
        Parse(base.data(), std::uint32_t(base.size()));
        // The client's records follow the transfer's function byte, which
        // its size leaves out.
        if (client.GetPoolDataSize() > 0)
            Parse(client.GetPoolData() + 1, client.GetPoolDataSize());
    }
    void Parse(const std::uint8_t* bytes, std::uint32_t size)
    {
        EXPECT_EQ(m_pool.ParseObjects(bytes, size), 0u);
    }
    void Apply(const std::vector<Bytes>& sent)
    {
        for (const Bytes& bytes : sent) {
            VTLargeMessage message;
            message.SetData(bytes.data(), std::uint32_t(bytes.size()), VT_MSG_KIND_ECU_TO_VT);
            message.SetSource(m_pool.GetObjectId());
            if ((m_pool.PreProcessMessage(message) & (VT_RESULT_SECOND_STAGE | VT_RESULT_DEFER)) != 0)
                m_pool.ProcessMessage(message);
        }
    }
    // The thumb's top in its track and its height: the one child of the
    // container the list's column holds below its up button.
    std::pair<int, int> Thumb(std::uint16_t list) const
    {
        const auto* outer = dynamic_cast<const VTParent*>(m_pool.FindObject(list));
        if (outer == nullptr)
            return {-1, -1};
        for (const VTObjectRef& column : outer->GetChildren()) {
            const auto* c = dynamic_cast<const VTParent*>(m_pool.FindObject(column.objectId));
            if (c == nullptr)
                continue;
            for (const VTObjectRef& track : c->GetChildren()) {
                const auto* t = dynamic_cast<const VTParent*>(m_pool.FindObject(track.objectId));
                if (t != nullptr && t->GetType() == VT_TYPE_CONTAINER && t->GetChildren().size() == 1) {
                    const VTObjectRef& thumb = t->GetChildren().front();
                    const auto* rectangle = dynamic_cast<const VTDisplayable*>(m_pool.FindObject(thumb.objectId));
                    return {thumb.y, rectangle != nullptr ? rectangle->GetHeight() : -1};
                }
            }
        }
        return {-1, -1};
    }
    // The thumb's top in the list's scroll column as the terminal draws the
    // message list's mask: the first row of the thumb's frame colour in the
    // middle of the column (the list at (20, 41), the column 2 pixels in).
    int DrawnThumbTop()
    {
        VTGALWin32 surface;
        VTDisplayable* mask = m_pool.GetDisplayableObject(1193);
        if (mask == nullptr || !surface.Create(480, 480))
            return -1;
        surface.FillRect(mask->GetBackgroundColour(), 0, 0, 480, 480);
        // Each item drawn in its rectangle, in the render pass's order.
        VTScreenItemList items;
        mask->Render(VTRect(0, 0, 480, 480), items, 0, 0, true);
        for (std::uint32_t i = 0; i < items.GetCount(); ++i) {
            const VTScreenItem& item = *items.GetItem(i);
            VTDisplayable* object = m_pool.GetDisplayableObject(item.GetPoolObjRef().GetObjectId());
            if (object == nullptr || object == mask)
                continue;
            const VTRect& rect = item.GetRect();
            surface.SetClipRect(rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight());
            object->Draw(surface, item.GetX(), item.GetY());
        }
        constexpr int kColumnMiddle = 20 + 2 + 20, kColumnTop = 41 + 2;
        constexpr std::uint8_t kThumbFrame = 234;
        for (int y = kColumnTop; y < kColumnTop + 400; ++y)
            if (surface.GetPixel(kColumnMiddle, y) == kThumbFrame)
                return y - kColumnTop;
        return -1;
    }

private:
    vtobjects_test::FakeServices m_services;
    VTObjectPool m_pool{40};
};

}  // namespace

// Eight messages, four rows a page: the thumb stands at the top of its
// track on the first page and at its bottom on the second, and goes back up
// with the page.
TEST_F(MessageCenterTest, TheScrollThumbFollowsTheFirstRowShown)
{
    for (std::uint16_t alarm = 1; alarm <= 8; ++alarm)
        FromTerminal(QueueRequest(1, alarm, 0x81, "message " + std::to_string(alarm)));
    DrawnList drawn(app->Pool());
    drawn.Apply(Sent());
    constexpr int kTrack = 400 - 80;
    std::recursive_mutex& lock = app->ListLock();
    auto& lister = app->Messages().GetLister();
    const auto [firstTop, height] = drawn.Thumb(1207);
    ASSERT_GT(height, 0);
    // The thumb's container stands 39 pixels down the column, over the up
    // button's last row.
    constexpr int kThumbArea = 39;
    EXPECT_EQ(drawn.DrawnThumbTop(), kThumbArea + firstTop);

    struct Step {
        bool down;
        int firstRow;
        int thumbTop;  // from the first page's
    };
    for (const Step step : {Step{true, 4, kTrack - height}, Step{true, 4, kTrack - height}, Step{false, 0, 0}}) {
        {
            std::lock_guard guard(lock);
            lister.OnButton((step.down ? lister.GetDownButton() : lister.GetUpButton())->GetObjectId());
            EXPECT_EQ(lister.TopIndex(), step.firstRow);
        }
        drawn.Apply(Sent());
        EXPECT_EQ(drawn.Thumb(1207).first - firstTop, step.thumbTop) << (step.down ? "down" : "up");
        EXPECT_EQ(drawn.DrawnThumbTop(), kThumbArea + firstTop + step.thumbTop) << (step.down ? "down" : "up");
    }
}
