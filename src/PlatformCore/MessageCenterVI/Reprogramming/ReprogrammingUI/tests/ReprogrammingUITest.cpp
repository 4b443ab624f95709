#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "OSWrapper/MsgQ.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "ReprogrammingUI/ReprogrammingUI.hpp"
#include "ReprogrammingUI/ReprogrammingWidgets.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "VIAPIFixture.hpp"
#include "VIObjectsTestSupport.hpp"
#include "BuildPaths.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTOutputGraphics.hpp"
#include "VTObjects/VTOutputString.hpp"
#include "VTObjects/VTScreenItem.hpp"
#include "VTObjectsTestSupport.hpp"

// The software update page against the fake terminal: the commands the
// client sent, and what went to the reprogramming task.

namespace {

using namespace viapi_test;
using viobjects_test::SentSoFar;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);


Bytes ChangeActiveMask(std::uint16_t mask) { return {0xAD, 0x00, 0x01, std::uint8_t(mask), std::uint8_t(mask >> 8), 0xFF, 0xFF, 0xFF}; }
Bytes ChangeSoftKeyMask(std::uint16_t mask)
{
    return {0xAE, 1, 0xEF, 0x03, std::uint8_t(mask), std::uint8_t(mask >> 8), 0xFF, 0xFF};
}
Bytes ChangeNumber(std::uint16_t object, std::uint32_t value)
{
    return {0xA8, std::uint8_t(object), std::uint8_t(object >> 8), 0xFF, std::uint8_t(value), std::uint8_t(value >> 8),
            std::uint8_t(value >> 16), std::uint8_t(value >> 24)};
}
Bytes ChangeReference(std::uint16_t object, std::uint16_t target)
{
    return {0xAF, std::uint8_t(object), std::uint8_t(object >> 8), 6, std::uint8_t(target), std::uint8_t(target >> 8),
            0, 0};
}

bool Contains(const std::vector<Bytes>& sent, const Bytes& command)
{
    for (const Bytes& b : sent)
        if (b == command)
            return true;
    return false;
}

// A Change String Value's text, empty when the object got none.
std::string StringOf(const std::vector<Bytes>& sent, std::uint16_t object)
{
    std::string text;
    for (const Bytes& b : sent)
        if (b.size() >= 5 && b[0] == 0xB3 && b[1] == std::uint8_t(object) && b[2] == std::uint8_t(object >> 8))
            text.assign(b.begin() + 5, b.begin() + 5 + (b[3] | (b[4] << 8)));
    return text;
}

class ReprogrammingUITest : public VIAPIFixture {
protected:
    void SetUp() override
    {
        VIAPIFixture::SetUp();
        Found(context);
        context.ownAddress = 0x2A;
        ui = std::make_unique<ReprogrammingUI>(
            &context, nullptr, [this](const std::uint8_t* bytes, std::uint32_t length) {
                published.emplace_back(bytes, bytes + length);
            },
            ReprogrammingUI::DisplayRow{"Consolix", "V_3.1.0", {}, true});
        ui->Initialize();
    }
    void TearDown() override
    {
        ui.reset();
        VIAPIFixture::TearDown();
    }

    void Deliver(const RpgMessage& m) { ui->ProcessMessage(m.bytes, m.size); }
    void Entry(std::uint32_t row, std::uint32_t column, const std::string& text, ReprogrammingUI* to = nullptr)
    {
        RpgMessage m(MT_RPG_LIST_ENTRY, 60);
        m.Put<std::uint32_t>(20, row);
        m.Put<std::uint32_t>(24, column);
        m.PutText(28, text);
        (to != nullptr ? to : ui.get())->ProcessMessage(m.bytes, m.size);
    }
    void Version(const std::string& text)
    {
        RpgMessage m(MT_RPG_AVAILABLE_VERSION, 52);
        m.PutText(20, text);
        Deliver(m);
    }
    void Button(std::uint16_t id)
    {
        RpgMessage m(MT_RPG_BUTTON, 44);
        m.Put<std::uint16_t>(20, id);
        Deliver(m);
    }
    void Choose(std::uint8_t index)
    {
        RpgMessage m(MT_RPG_LIST_SELECTION, 64);
        m.Put<std::uint8_t>(20, index);
        Deliver(m);
    }
    void Error(std::uint16_t code, bool alarm)
    {
        RpgMessage m(MT_RPG_ERROR, 28);
        m.Put<std::uint16_t>(22, code);
        m.Put<std::uint8_t>(24, alarm ? 1 : 0);
        Deliver(m);
    }

    VIAPIContext context;
    std::unique_ptr<ReprogrammingUI> ui;
    std::vector<Bytes> published;
};

TEST_F(ReprogrammingUITest, UpdateOrdersDisplayThenBothInstalledMediaNeither)
{
    // Arrival order is the reverse of the wanted one; two rows share a key
    // and must keep their order.
    Entry(2, 1, "neither");
    Entry(3, 1, "media");
    Entry(3, 5, "1.2");
    Entry(4, 1, "installed");
    Entry(4, 3, "1.0");
    Entry(5, 1, "both-a");
    Entry(5, 3, "1.0");
    Entry(5, 5, "1.1");
    Entry(6, 1, "both-b");
    Entry(6, 3, "2.0");
    Entry(6, 5, "2.1");
    Entry(7, 1, "dashes");
    Entry(7, 3, "------");
    Entry(0, 0, "Update");

    std::vector<std::string> names;
    for (const auto& item : ui->Items())
        names.push_back(item.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Consolix", "both-a", "both-b", "installed", "media", "neither",
                                                "dashes"}));

    Entry(0, 0, "Clear");
    ASSERT_EQ(ui->Items().size(), 1u);
    EXPECT_EQ(ui->Items()[0].mediaVersion, "------");
}

TEST_F(ReprogrammingUITest, NameHalvesAndTextsStayWithinTheirFields)
{
    Entry(2, 1, std::string(40, 'a'));
    Entry(2, 2, "tail");
    ASSERT_EQ(ui->Items().size(), 2u);
    EXPECT_EQ(ui->Items()[1].name, std::string(29, 'a') + "tail");

    // A text without its terminator at the end of a short message.
    RpgMessage m(MT_RPG_LIST_ENTRY, 34);
    m.Put<std::uint32_t>(20, 3);
    m.Put<std::uint32_t>(24, 3);
    std::memset(m.bytes + 28, 'x', sizeof m.bytes - 28);
    Deliver(m);
    EXPECT_EQ(ui->Items()[2].installedVersion, std::string(6, 'x'));

    // A device name filling its whole field without a terminator.
    RpgMessage device(MT_RPG_LIST_DEVICE, 72);
    device.Put<std::uint8_t>(20, 2);
    std::memset(device.bytes + 21, 'n', sizeof device.bytes - 21);
    Deliver(device);
    EXPECT_EQ(ui->DeviceText(), std::string(49, 'n') + "\r\n");
}

TEST_F(ReprogrammingUITest, AFifthVersionIsIgnoredAndAcceptSendsTheChosenText)
{
    Button(RPG_BUTTON_CHANGE_VERSION);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0][0] | published[0][1] << 8 | published[0][2] << 16 | published[0][3] << 24,
              int(MT_RPG_ROW_SELECTED));
    EXPECT_EQ(published[0][20], 1);
    for (const char* v : {"V_3.2.0", "V_3.3.0", "V_3.4.0", "V_3.5.0 [USB]", "V_9.9.9"})
        Version(v);
    EXPECT_EQ(ui->VersionText(4), "V_3.5.0 [USB]");
    auto sent = SentSoFar(context);
    EXPECT_EQ(StringOf(sent, 1096), "V_3.5.0 [USB]");
    int listChanges = 0;
    for (const Bytes& b : sent)
        if (b[0] == 0xB1 && b[1] == 0x33 && b[2] == 0x04 && b[4] != 0xFF)
            ++listChanges;
    EXPECT_EQ(listChanges, 4) << "one list item per offered version, none for the fifth";

    // Accept without a choice does nothing.
    published.clear();
    Button(RPG_BUTTON_ACCEPT);
    EXPECT_TRUE(published.empty());
    EXPECT_FALSE(Contains(SentSoFar(context), ChangeActiveMask(5035)));

    Choose(4);
    Button(RPG_BUTTON_ACCEPT);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0].size(), 52u);
    EXPECT_EQ(published[0][20], 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(published[0].data() + 21), "V_3.5.0 [USB]");
    sent = SentSoFar(context);
    EXPECT_TRUE(Contains(sent, ChangeActiveMask(5035)));
    EXPECT_TRUE(Contains(sent, ChangeSoftKeyMask(5022))) << "the display row programs the display";
    EXPECT_FALSE(RpgAlarm5035().AcknowledgeEnabled());
}

TEST_F(ReprogrammingUITest, CancelForgetsTheChoice)
{
    Button(RPG_BUTTON_CHANGE_VERSION);
    Version("V_3.2.0");
    Choose(1);
    Button(RPG_BUTTON_CANCEL_CHOICE);
    published.clear();
    Button(RPG_BUTTON_ACCEPT);
    EXPECT_TRUE(published.empty());
}

TEST_F(ReprogrammingUITest, EnteringTheUpdatePageRescansUnlessFromTheAlarmOrSettings)
{
    const std::uint32_t queue = MsgQCreate(8, 72);
    ASSERT_EQ(MsgQSetName(queue, "PlatformUI"), 0);
    struct Case {
        std::uint16_t from;
        bool rescan;
    };
    for (const Case c : {Case{5035, false}, Case{1065, false}, Case{1193, true}, Case{1334, true}}) {
        ReprogrammingUIMaskChanged(1042, c.from);
        std::uint8_t buffer[72] = {};
        const bool got = MsgQReceive(queue, buffer, sizeof buffer, 0) > 0;
        EXPECT_EQ(got, c.rescan) << "from " << c.from;
        if (got) {
            EXPECT_EQ(buffer[0] | buffer[1] << 8 | buffer[2] << 16 | buffer[3] << 24, int(MT_RPG_BUTTON));
            EXPECT_EQ(buffer[20] | buffer[21] << 8, 1041);
        }
    }
    ReprogrammingUIMaskChanged(1193, 1334);
    std::uint8_t buffer[72];
    EXPECT_EQ(MsgQReceive(queue, buffer, sizeof buffer, 0), -1) << "only 1042 rescans";
    MsgQDelete(queue);
}

TEST_F(ReprogrammingUITest, DatesFollowTheTerminalsFormat)
{
    struct Case {
        std::int32_t format;
        const char* shown;
    };
    for (const Case c : {Case{0, "07-03-2011 "}, Case{1, "07-2011-03 "}, Case{2, "03-2011-07 "},
                         Case{3, "03-07-2011 "}, Case{4, "2011-03-07 "}, Case{5, "2011-07-03 "}}) {
        context.dateFormat = c.format;
        Entry(2, 4, "07-03-2011");
        EXPECT_EQ(ui->Items().back().dateText, c.shown) << "format " << c.format;
    }
    // A language change formats the kept dates anew.
    context.dateFormat = 2;
    Deliver(RpgMessage(MT_RPG_LANGUAGE, 24));
    EXPECT_EQ(ui->Items().back().dateText, "03-2011-07 ");

    // The display row's date is the installed manifest's, read at start and
    // again when the task sends that row's date (after an install).
    std::string installed = "07-03-2011";
    ReprogrammingUI display(&context, nullptr, nullptr, {"Consolix", "V_3.1.0", [&] { return installed; }, true});
    display.Initialize();
    EXPECT_EQ(display.Items()[0].dateText, "03-2011-07 ");
    installed = "29-12-2026";
    Entry(1, 4, "01-01-2020", &display);
    EXPECT_EQ(display.Items()[0].dateText, "12-2026-29 ");
    installed.clear();
    Entry(1, 4, "01-01-2020", &display);
    EXPECT_EQ(display.Items()[0].dateText, "01-2020-01 ") << "without a date in the manifest the task's date shows";
    ReprogrammingUI undated(&context, nullptr, nullptr, {"Consolix", "V_3.1.0", [] { return std::string(); }, true});
    undated.Initialize();
    EXPECT_EQ(undated.Items()[0].dateText, "--/--/--");
}

TEST_F(ReprogrammingUITest, FillRowShowsLabelsOnlyForKnownSelectableValues)
{
    ReprogrammingVIItem item;
    item.name = "Seeder";
    item.installedVersion = "1.0";
    item.dateText = "03-2011-07 ";
    item.mediaVersion = "1.1";
    ReprogrammingRowFill row = FillRow(item, true);
    EXPECT_EQ(row.dateLabel, 1325);
    EXPECT_EQ(row.mediaLabel, 1236);
    EXPECT_EQ(row.fill, 1139);
    item.selectable = false;
    item.dateText.clear();
    row = FillRow(item, false);
    EXPECT_EQ(row.date, "");
    EXPECT_EQ(row.dateLabel, 0xFFFF);
    EXPECT_EQ(row.mediaLabel, 0xFFFF);
    EXPECT_EQ(row.fill, 5012);
}

TEST_F(ReprogrammingUITest, ErrorsPickTheirTextAndShowTheCode)
{
    struct Case {
        std::uint16_t code;
        std::uint16_t alarmText;
        std::uint16_t listText;
    };
    for (const Case c : {Case{47, 1025, 1169}, Case{48, 1025, 1162}, Case{12, 5000, 1163}, Case{99, 5000, 1098}}) {
        Error(c.code, true);
        const auto sent = SentSoFar(context);
        EXPECT_TRUE(Contains(sent, ChangeReference(1023, c.alarmText))) << c.code;
        EXPECT_TRUE(Contains(sent, Bytes({0xA8, 0x00, 0x04, 0xFF, std::uint8_t(c.code), 0, 0, 0}))) << c.code;
        EXPECT_TRUE(Contains(sent, ChangeSoftKeyMask(1022)));
        EXPECT_EQ(StringOf(sent, 1326), std::to_string(c.code));
        EXPECT_EQ(RpgErrorText(c.code), c.listText);
        EXPECT_TRUE(RpgAlarm5035().AcknowledgeEnabled());
        EXPECT_EQ(RpgAlarm5035().Code(), 8);
    }
    Error(50, true);
    const auto sent = SentSoFar(context);
    EXPECT_TRUE(Contains(sent, ChangeActiveMask(1327)));
    EXPECT_FALSE(Contains(sent, ChangeSoftKeyMask(1022)));
}

TEST_F(ReprogrammingUITest, RebootingStopsTheAlarmAcknowledging)
{
    const std::uint32_t queue = MsgQCreate(8, 72);
    ASSERT_EQ(MsgQSetName(queue, ReprogrammingTask::kQueueName), 0);
    RpgMessage success(MT_RPG_SESSION_STATE, 28);
    success.Put<std::uint32_t>(20, 6);
    Deliver(success);
    RpgAlarm5035().OnAcknowledge(0);
    std::uint8_t buffer[72] = {};
    ASSERT_EQ(MsgQReceive(queue, buffer, sizeof buffer, 0), 64);
    EXPECT_EQ(buffer[0] | buffer[1] << 8 | buffer[2] << 16 | buffer[3] << 24, int(MT_RPG_USER_ACK));
    EXPECT_EQ(buffer[20], 6);
    (void)SentSoFar(context);

    RpgMessage rebooting(MT_RPG_REBOOTING, 24);
    rebooting.Put<std::uint8_t>(20, 1);
    Deliver(rebooting);
    EXPECT_TRUE(Contains(SentSoFar(context), ChangeSoftKeyMask(1092)));
    RpgAlarm5035().OnAcknowledge(0);
    EXPECT_EQ(MsgQReceive(queue, buffer, sizeof buffer, 0), -1) << "no acknowledgement while restarting";
    MsgQDelete(queue);
}

// The last text each object was given, and the objects whose fill went to
// the chosen row's.
std::map<std::uint16_t, std::string> Texts(const std::vector<Bytes>& sent)
{
    std::map<std::uint16_t, std::string> texts;
    for (const Bytes& b : sent)
        if (b.size() >= 5 && b[0] == 0xB3)
            texts[std::uint16_t(b[1] | b[2] << 8)].assign(b.begin() + 5, b.begin() + 5 + (b[3] | (b[4] << 8)));
    return texts;
}

bool Shows(const std::map<std::uint16_t, std::string>& texts, const std::string& text)
{
    for (const auto& [id, value] : texts)
        if (value == text)
            return true;
    return false;
}

// The list built into a real pool of a client whose terminal is the fake
// one: its rows, its scroll buttons on the terminal's thread, and what
// they show.
class ReprogrammingListTest : public VIAPIFixture {
protected:
    void SetUp() override
    {
        VIAPIFixture::SetUp();
        Found(vi.GetContext());
        pool.SetVI(&vi);
        ui = std::make_unique<ReprogrammingUI>(
            &vi.GetContext(), &pool,
            [this](const std::uint8_t* bytes, std::uint32_t length) { published.emplace_back(bytes, bytes + length); },
            ReprogrammingUI::DisplayRow{"Consolix", "V_3.1.0", {}, true}, [this] {
                transferredBytes = pool.GetPoolDataSize();
                ++transfers;
            });
        ui->Initialize();
    }
    void TearDown() override
    {
        ui.reset();
        pool.RemoveAllObjects();
        VIAPIFixture::TearDown();
    }

    void Entry(std::uint32_t row, std::uint32_t column, const std::string& text)
    {
        RpgMessage m(MT_RPG_LIST_ENTRY, 60);
        m.Put<std::uint32_t>(20, row);
        m.Put<std::uint32_t>(24, column);
        m.PutText(28, text);
        ui->ProcessMessage(m.bytes, m.size);
    }
    // Controllers "C2" to "C<last>" with an installed version each.
    void Controllers(std::uint32_t last)
    {
        for (std::uint32_t row = 2; row <= last; ++row) {
            Entry(row, 1, "C" + std::to_string(row));
            Entry(row, 3, "1." + std::to_string(row));
        }
        Entry(0, 0, "Update");
    }
    void Release(ReprogrammingListerButton* button, std::uint8_t code = 0)
    {
        ASSERT_NE(button, nullptr);
        button->OnButtonActivation(code, button->GetObjectId(), ReprogrammingUI::kListObject, 0);
    }
    std::uint8_t ChangeVersionRow()
    {
        published.clear();
        RpgMessage m(MT_RPG_BUTTON, 44);
        m.Put<std::uint16_t>(20, RPG_BUTTON_CHANGE_VERSION);
        ui->ProcessMessage(m.bytes, m.size);
        return published.empty() ? 0 : published[0][20];
    }

    VI vi;
    VIObjectPool pool;
    std::unique_ptr<ReprogrammingUI> ui;
    std::vector<Bytes> published;
    int transfers = 0;
    std::uint32_t transferredBytes = 0;
};

TEST_F(ReprogrammingListTest, TheListIsBuiltIntoThePoolAndSentOnce)
{
    EXPECT_EQ(transfers, 1);
    EXPECT_GT(transferredBytes, 0u);
    EXPECT_NE(pool.FindObject(ReprogrammingUI::kListObject, 3), nullptr) << "the page's list container";
    ASSERT_NE(ui->UpButton(), nullptr);
    ASSERT_NE(ui->DownButton(), nullptr);
    const auto texts = Texts(SentSoFar(vi.GetContext()));
    EXPECT_TRUE(Shows(texts, "Consolix"));
    EXPECT_TRUE(Shows(texts, "V_3.1.0"));
    EXPECT_TRUE(Shows(texts, "--/--/--"));
}

TEST_F(ReprogrammingListTest, MoreControllersThanRowsAreAllReachedByScrollingBothWays)
{
    Controllers(9);  // the display and eight controllers: nine items, five rows
    ASSERT_EQ(ui->Items().size(), 9u);
    auto texts = Texts(SentSoFar(vi.GetContext()));
    for (const char* shown : {"C2", "C3", "C4", "C5"})
        EXPECT_TRUE(Shows(texts, shown)) << shown;
    for (const char* hidden : {"C6", "C7", "C8", "C9"})
        EXPECT_FALSE(Shows(texts, hidden)) << hidden << " has no row before scrolling";

    Release(ui->DownButton(), 1);
    EXPECT_EQ(ui->CurrentRow(), 0) << "a press does not scroll";
    for (std::uint32_t step = 1; step <= 8; ++step) {
        Release(ui->DownButton());
        EXPECT_EQ(ui->CurrentRow(), int(step));
        EXPECT_EQ(ChangeVersionRow(), step + 1) << "the row changed is the one scrolled to";
    }
    texts = Texts(SentSoFar(vi.GetContext()));
    for (const char* shown : {"C6", "C7", "C8", "C9", "1.9"})
        EXPECT_TRUE(Shows(texts, shown)) << shown;
    EXPECT_FALSE(Shows(texts, "Consolix")) << "the display row scrolled out of the rows";
    Release(ui->DownButton());
    EXPECT_EQ(ui->CurrentRow(), 8) << "the last item stays current";

    for (int step = 7; step >= 0; --step) {
        Release(ui->UpButton());
        EXPECT_EQ(ui->CurrentRow(), step);
    }
    EXPECT_TRUE(Shows(Texts(SentSoFar(vi.GetContext())), "Consolix"));
    EXPECT_EQ(ChangeVersionRow(), 1);
    Release(ui->UpButton());
    EXPECT_EQ(ui->CurrentRow(), 0);
}

TEST_F(ReprogrammingListTest, TheRowsFollowTheSortAndAClearBlanksThemBeforeTheyGo)
{
    Entry(4, 1, "neither");
    Entry(3, 1, "media");
    Entry(3, 5, "2.0");
    Entry(2, 1, "both");
    Entry(2, 3, "1.0");
    Entry(2, 5, "1.1");
    Entry(0, 0, "Update");
    // The second row now shows the controller with both versions.
    Release(ui->DownButton());
    EXPECT_EQ(ChangeVersionRow(), 2);
    Release(ui->DownButton());
    EXPECT_EQ(ChangeVersionRow(), 3);

    auto before = Texts(SentSoFar(vi.GetContext()));
    std::uint16_t mediaRowName = 0;
    for (const auto& [id, text] : before)
        if (text == "media")
            mediaRowName = id;
    ASSERT_NE(mediaRowName, 0);
    Entry(0, 0, "Clear");
    const auto after = Texts(SentSoFar(vi.GetContext()));
    ASSERT_EQ(after.count(mediaRowName), 1u);
    EXPECT_EQ(after.at(mediaRowName), "") << "a row left without an item shows nothing";
    ASSERT_EQ(ui->Items().size(), 1u);
    EXPECT_EQ(ui->CurrentRow(), 0);
    EXPECT_EQ(ChangeVersionRow(), 1);
    Release(ui->DownButton());
    EXPECT_EQ(ui->CurrentRow(), 0) << "one item: nothing to scroll to";
}

// The terminal's thread scrolls while the list is filled, sorted and
// cleared on the task's: both go through the one lock.
TEST_F(ReprogrammingListTest, ScrollingWhileTheListChangesIsSafe)
{
    constexpr int kRounds = 15;
    std::atomic<bool> started{false};
    ReprogrammingListerButton* down = ui->DownButton();
    ReprogrammingListerButton* up = ui->UpButton();
    std::thread terminal([&] {
        started = true;
        for (int round = 0; round < kRounds; ++round) {
            for (int n = 0; n < 6; ++n)
                down->OnButtonActivation(0, down->GetObjectId(), ReprogrammingUI::kListObject, 0);
            for (int n = 0; n < 6; ++n)
                up->OnButtonActivation(0, up->GetObjectId(), ReprogrammingUI::kListObject, 0);
        }
    });
    while (!started.load())
        std::this_thread::yield();
    for (int round = 0; round < kRounds; ++round) {
        Controllers(8);
        Entry(0, 0, "Clear");
        testsupport::BypassInbox::Instance().Clear();
    }
    terminal.join();
    (void)SentSoFar(vi.GetContext());
    ASSERT_EQ(ui->Items().size(), 1u);
    EXPECT_EQ(ui->Items()[0].name, "Consolix");
}

TEST_F(ReprogrammingUITest, TheAlarmShowsTheButtonsOfItsPhase)
{
    RpgMessage offer(MT_RPG_SESSION_STATE, 28);
    offer.Put<std::uint32_t>(20, 2);
    Deliver(offer);
    EXPECT_TRUE(Contains(SentSoFar(context), ChangeNumber(1663, 1660)));
    RpgMessage programming(MT_RPG_SESSION_STATE, 28);
    programming.Put<std::uint32_t>(20, 3);
    Deliver(programming);
    EXPECT_TRUE(Contains(SentSoFar(context), ChangeNumber(1663, 0xFFFF))) << "no button while programming";
    Error(12, true);
    EXPECT_TRUE(Contains(SentSoFar(context), ChangeNumber(1663, 1662)));
}

// The pool's objects post what the operator did, as the terminal reports it.
TEST_F(ReprogrammingUITest, ThePoolsButtonsAndListPostTheirCodes)
{
    const std::uint32_t task = MsgQCreate(8, 72);
    ASSERT_EQ(MsgQSetName(task, ReprogrammingTask::kQueueName), 0);
    const std::uint32_t platformUI = MsgQCreate(8, 72);
    ASSERT_EQ(MsgQSetName(platformUI, ReprogrammingUI::kQueueName), 0);
    VI vi;
    Found(vi.GetContext());
    VIAPIContext& terminal = vi.GetContext();
    VIObjectPool pool;
    pool.SetVI(&vi);
    ReprogrammingWrapPoolObjects(&pool);
    const auto activate = [&](std::uint16_t id, std::uint8_t code) {
        auto* button = dynamic_cast<VIInputButton*>(pool.FindObject(id, 6));
        ASSERT_NE(button, nullptr) << id;
        button->OnButtonActivation(code, id, 5035, 0);
    };
    const auto received = [](std::uint32_t queue, std::uint32_t* type) {
        std::uint8_t buffer[72] = {};
        if (MsgQReceive(queue, buffer, sizeof buffer, 0) <= 0)
            return -1;
        *type = buffer[0] | buffer[1] << 8 | buffer[2] << 16 | std::uint32_t(buffer[3]) << 24;
        return buffer[20] | buffer[21] << 8;
    };
    struct Case {
        std::uint16_t button;
        int ack;
        bool toMessageList;
    };
    for (const Case c : {Case{5020, 3, false}, Case{1009, 7, true}, Case{1019, 6, false}, Case{1026, 8, true},
                         Case{1333, 8, true}}) {
        (void)SentSoFar(terminal);
        activate(c.button, 1);
        std::uint32_t type = 0;
        EXPECT_EQ(received(task, &type), -1) << "a press sends nothing, " << c.button;
        activate(c.button, 0);
        EXPECT_EQ(received(task, &type), c.ack) << c.button;
        EXPECT_EQ(type, MT_RPG_USER_ACK);
        const auto sent = SentSoFar(terminal);
        EXPECT_EQ(Contains(sent, ChangeActiveMask(1193)), c.toMessageList) << c.button;
        EXPECT_EQ(Contains(sent, ChangeNumber(5024, 0)), c.ack == 3) << c.button;
    }
    for (std::uint16_t id : {RPG_BUTTON_CHANGE_VERSION, RPG_BUTTON_ACCEPT, RPG_BUTTON_CANCEL_CHOICE}) {
        activate(id, 0);
        std::uint32_t type = 0;
        EXPECT_EQ(received(platformUI, &type), id);
        EXPECT_EQ(type, MT_RPG_BUTTON);
    }
    auto* list = dynamic_cast<VIInputList*>(pool.FindObject(1075, 10));
    ASSERT_NE(list, nullptr);
    list->OnValueChanged(3);
    std::uint32_t type = 0;
    EXPECT_EQ(received(platformUI, &type), 3);
    EXPECT_EQ(type, MT_RPG_LIST_SELECTION);
    pool.RemoveAllObjects();
    MsgQDelete(platformUI);
    MsgQDelete(task);
}

}  // namespace

namespace {

// What the alarm mask shows after the commands sent so far: the text objects
// that refer to a text, the bar's value and the card's version.
struct AlarmScreen {
    std::map<std::uint16_t, std::uint16_t> references;
    std::map<std::uint16_t, bool> shown;  // the text groups, hidden at first
    std::uint32_t progress = 0;
    std::string cardVersion;

    void Apply(const std::vector<Bytes>& sent)
    {
        for (const Bytes& b : sent) {
            if (b.size() >= 6 && b[0] == 0xAF && b[3] == 6)
                references[std::uint16_t(b[1] | b[2] << 8)] = std::uint16_t(b[4] | b[5] << 8);
            if (b.size() >= 4 && b[0] == 0xA0)
                shown[std::uint16_t(b[1] | b[2] << 8)] = b[3] != 0;
            if (b.size() >= 8 && b[0] == 0xA8 && b[1] == 0xA0 && b[2] == 0x13)
                progress = b[4] | b[5] << 8 | b[6] << 16 | std::uint32_t(b[7]) << 24;
        }
        if (const std::string text = StringOf(sent, 1483); !text.empty() || Changed(sent, 1483))
            cardVersion = text;
    }
    static bool Changed(const std::vector<Bytes>& sent, std::uint16_t object)
    {
        for (const Bytes& b : sent)
            if (b.size() >= 3 && b[0] == 0xB3 && b[1] == std::uint8_t(object) && b[2] == std::uint8_t(object >> 8))
                return true;
        return false;
    }
    // The offer text, the version label, the completion text and note, the
    // error text: those that show one, in a group that shows.
    std::map<std::uint16_t, std::uint16_t> Texts() const
    {
        const std::pair<std::uint16_t, std::uint16_t> kGroups[] = {
            {1116, 1484}, {1480, 1484}, {1021, 1485}, {1089, 1485}, {1023, 1486}};
        std::map<std::uint16_t, std::uint16_t> texts;
        for (const auto& [object, group] : kGroups) {
            const auto at = references.find(object);
            const auto visible = shown.find(group);
            if (at != references.end() && at->second != 0xFFFF && visible != shown.end() && visible->second)
                texts[object] = at->second;
        }
        return texts;
    }
};

// The alarm as a terminal shows it: the message center's pool file, then
// every command the client sent; the texts of the alarm's output strings
// that its render pass lays out, and the bar's value.
class TerminalAlarm {
public:
    TerminalAlarm()
    {
        const std::string file = std::string(NRV_GENERATED_CONTENT_DIR) +
                                 "/NAND Flash/sys/V_VERSION/PlatformVI/KX3MessageCenter/KX3PlatformVIPool.iop";
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_FALSE(bytes.empty()) << file;
        EXPECT_EQ(m_pool.ParseObjects(bytes.data(), std::uint32_t(bytes.size())), 0u);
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
    // The offer, the card's version and its label, the completion text and
    // note, the error: those laid out with a text.
    std::map<std::uint16_t, std::string> Texts()
    {
        std::map<std::uint16_t, std::string> texts;
        VTDisplayable* mask = m_pool.GetDisplayableObject(5035);
        if (mask == nullptr)
            return texts;
        VTScreenItemList items;
        mask->Render(VTRect(0, 0, 480, 480), items, 0, 0, true);
        for (std::uint32_t i = 0; i < items.GetCount(); ++i) {
            const std::uint16_t id = items.GetItem(i)->GetPoolObjRef().GetObjectId();
            if (id != 1116 && id != 1480 && id != 1481 && id != 1021 && id != 1089 && id != 1023)
                continue;
            const auto* shown = dynamic_cast<const VTOutputString*>(m_pool.FindObject(id));
            // A fixed-length variable's value ends at its first zero.
            const std::string text = shown != nullptr ? shown->GetShownText().c_str() : "";
            if (!text.empty())
                texts[id] = text;
        }
        return texts;
    }
    int Bar() const
    {
        const auto* bar = dynamic_cast<const VTLinearBarGraph*>(m_pool.FindObject(5024));
        return bar != nullptr ? bar->GetValue() : -1;
    }

private:
    vtobjects_test::FakeServices m_services;
    VTObjectPool m_pool{40};
};

}  // namespace

// A controller update, then a display card: the offer shows only its own text
// with the card's version over an empty bar, and after the start only the
// completion texts stand; an error afterwards shows only its own text.
TEST_F(ReprogrammingUITest, EachPhaseOfTheAlarmShowsOnlyItsOwnTexts)
{
    AlarmScreen screen;
    // And what a terminal shows of the same commands.
    TerminalAlarm terminal;
    const auto apply = [&] {
        const std::vector<Bytes> sent = SentSoFar(context);
        screen.Apply(sent);
        terminal.Apply(sent);
    };
    using Shown = std::map<std::uint16_t, std::string>;
    const auto state = [&](std::uint32_t s, std::uint32_t value = 0) {
        RpgMessage m(MT_RPG_SESSION_STATE, 28);
        m.Put<std::uint32_t>(20, s);
        m.Put<std::uint32_t>(24, value);
        Deliver(m);
    };
    const auto progress = [&](std::uint32_t percent) {
        RpgMessage m(MT_RPG_PROGRESS, 64);
        m.Put<std::uint32_t>(20, percent);
        Deliver(m);
    };
    const auto displayUpdate = [&](bool on) {
        RpgMessage m(MT_RPG_DISPLAY_UPDATE, 24);
        m.Put<std::uint8_t>(20, on ? 1 : 0);
        Deliver(m);
    };
    using Texts = std::map<std::uint16_t, std::uint16_t>;

    // The controllers' session to its end.
    displayUpdate(false);
    state(2);
    state(4);
    progress(100);
    state(6, 2);
    apply();
    EXPECT_EQ(screen.Texts(), (Texts{{1021, 5010}, {1089, 1425}}));
    EXPECT_EQ(screen.progress, 100u);
    EXPECT_EQ(terminal.Texts(), (Shown{{1021, "The controllers were programmed."},
                                       {1089, "Switch the controllers off and on again."}}));
    EXPECT_EQ(terminal.Bar(), 100);
    state(1);
    Entry(0, 0, "Clear");

    // The card with a display version, as the task's check sends it.
    displayUpdate(true);
    state(2);
    Entry(1, 5, "V_2.14.0");
    Entry(0, 0, "Update");
    apply();
    EXPECT_EQ(screen.Texts(), (Texts{{1116, 1406}, {1480, 1482}}));
    EXPECT_EQ(screen.cardVersion, "V_2.14.0");
    EXPECT_EQ(screen.progress, 0u);
    EXPECT_EQ(terminal.Texts(), (Shown{{1116, "New display software is on the card. Press Start to install it."},
                                       {1480, "Version on the card:"},
                                       {1481, "V_2.14.0"}}));
    EXPECT_EQ(terminal.Bar(), 0);

    state(3);
    progress(50);
    apply();
    EXPECT_EQ(screen.Texts(), Texts{}) << "nothing but the bar while programming";
    EXPECT_EQ(screen.cardVersion, "");
    EXPECT_EQ(terminal.Texts(), Shown{});
    EXPECT_EQ(terminal.Bar(), 50);
    state(6, 0);
    apply();
    EXPECT_EQ(screen.Texts(), (Texts{{1021, 1424}, {1089, 1090}}));
    EXPECT_EQ(terminal.Texts(), (Shown{{1021, "The display software was installed."},
                                       {1089, "The display restarts when you press OK."}}));

    // An error after another offer.
    displayUpdate(true);
    state(2);
    Error(44, true);
    apply();
    EXPECT_EQ(screen.Texts(), (Texts{{1023, 5000}}));
    EXPECT_EQ(terminal.Texts(), (Shown{{1023, "The software update could not be completed."}}));
}
