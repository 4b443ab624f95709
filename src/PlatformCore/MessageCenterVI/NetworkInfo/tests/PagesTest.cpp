// The two pages against the client engine's fake terminal: what the tool
// sends the terminal for its pool, the bus page and the controllers page,
// as the terminal records it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "FileSystem/FSPaths.hpp"
#include "NetworkInfo/CNIMApp.hpp"
#include "NetworkInfo/CNIMVIObjects.hpp"
#include "NetworkInfo/NIMPool.hpp"
#include "NIMFixture.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "CANController/CANControllerService.hpp"
#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "TestSupport/BypassInbox.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "VIAPI/VIAPIContext.hpp"
#include "VIObjectsTestSupport.hpp"

#include "BuildPaths.hpp"

namespace {

using viobjects_test::SentSoFar;
using Bytes = std::vector<std::uint8_t>;
namespace pool = kx3::networkinfo;
namespace fs = std::filesystem;

constexpr std::uint8_t kChangeNumericValue = 0xA8;
constexpr std::uint8_t kChangeAttribute = 0xAF;
constexpr std::uint8_t kChangeStringValue = 0xB3;
constexpr std::uint8_t kChangeListItem = 0xB1;

// The message center as far as the tool sees it: a client with its pool.
class Client : public VI {
public:
    Client()
    {
        m_pool.SetVI(this);
        SetObjectPool(&m_pool);
    }
    ~Client() override
    {
        EndClientThreads();
        m_pool.SetVI(nullptr);
    }

private:
    VIObjectPool m_pool;
};

std::uint16_t U16(const Bytes& m, std::size_t at) { return std::uint16_t(m[at] | m[at + 1] << 8); }
std::uint32_t U32(const Bytes& m, std::size_t at)
{
    return std::uint32_t(m[at] | m[at + 1] << 8 | m[at + 2] << 16 | std::uint32_t(m[at + 3]) << 24);
}

// What the terminal was told, by kind.
struct Recorded {
    std::vector<Bytes> all;

    std::vector<std::uint16_t> NumbersChanged() const
    {
        std::vector<std::uint16_t> ids;
        for (const Bytes& m : all)
            if (m[0] == kChangeNumericValue)
                ids.push_back(U16(m, 1));
        return ids;
    }
    // The last value sent to a numeric object, -1 for none.
    std::int64_t Number(std::uint16_t id) const
    {
        std::int64_t value = -1;
        for (const Bytes& m : all)
            if (m[0] == kChangeNumericValue && U16(m, 1) == id)
                value = U32(m, 4);
        return value;
    }
    std::int64_t Attribute(std::uint16_t id, std::uint8_t attribute) const
    {
        std::int64_t value = -1;
        for (const Bytes& m : all)
            if (m[0] == kChangeAttribute && U16(m, 1) == id && m[3] == attribute)
                value = U32(m, 4);
        return value;
    }
    std::vector<std::string> Strings() const
    {
        std::vector<std::string> texts;
        for (const Bytes& m : all)
            if (m[0] == kChangeStringValue)
                texts.emplace_back(m.begin() + 5, m.begin() + 5 + U16(m, 3));
        return texts;
    }
    std::int64_t ListItem(std::uint16_t list, std::uint8_t index) const
    {
        std::int64_t value = -1;
        for (const Bytes& m : all)
            if (m[0] == kChangeListItem && U16(m, 1) == list && m[3] == index)
                value = U16(m, 4);
        return value;
    }
    std::size_t Count(std::uint8_t command) const
    {
        return std::size_t(std::count_if(all.begin(), all.end(), [&](const Bytes& m) { return m[0] == command; }));
    }
};

// An engine that opens at once and knows no controllers: the pages only
// ask it to open and scan.
class QuietEngine : public NIMEngine {
public:
    int Init(IsoStack&, std::uint8_t, const DiagNameFields&, const char*, std::uint8_t, std::uint8_t) override
    {
        return OBDTE_OK;
    }
    int Open(OBDTE_StateFn, OBDTE_ReportFn) override { return OBDTE_OK; }
    int Close() override { return OBDTE_OK; }
    int ScanNodes(std::uint8_t, bool) override { return OBDTE_OK; }
    int TLAReadsCompleted() override { return 1; }
    int GetState() override { return OBDTE_STATE_NODE_LIST; }
    int GetNumNodes() override { return 0; }
};

constexpr std::uint8_t kBus = 1;
constexpr std::uint8_t kTerminalAddress = 38;

// The program's stack on the default controller and a fake terminal: an
// internal node at 38 on the bypass, whose inbox collects what the client
// sends it; all on the test program's stepped clock.
class NIMPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(root.Str());
        VIAPI_StartRun();
        ASSERT_EQ(CANControllerStart(), 0u);
        ASSERT_EQ(ISOInitStack(), 0u);
        CANBypass_CreateInfo();
        receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2700, TASKDB_NO_INDEX, 300);
        ASSERT_NE(receiver, nullptr);
        ISO_NAME name;
        ISOBuildNAME(1, 2, 4, 3, 29, 0, 5, 33, 1, &name);
        terminal = ISOAddInternalNode(kTerminalAddress, &name, kBus, nullptr, 0);
        ASSERT_LT(terminal, ISO_MAX_INTERNAL_NODES);
        Passes();
        clock.Advance(ISO_CLAIM_WAIT_MS + 2);
        Passes();
        ASSERT_EQ(CANBypass_RegisterCallback(&testsupport::BypassInbox::OnMessage, terminal, 4096), 0u);
        testsupport::BypassInbox::Instance().Clear();
        const fs::path shipped = fs::path(NRV_GENERATED_CONTENT_DIR) / "NAND Flash/sys/V_VERSION/PlatformVI/NetworkInfo";
        for (const char* file : {"NIMPool.iop", "NIMPool.en.iop", "NIMPool.de.iop"})
            testsupport::WriteFileBytes(FSHostPath(FSGetPath(1, 0, "PlatformVI\\NetworkInfo", file)),
                                        testsupport::ReadFileBytes(shipped / file));
        Found(client.GetContext());
        ASSERT_TRUE(app.Events().Create(100));
        app.Events().SetOpen(true);
        app.SetPages(&pages);
        app.Engine().SetEngine(&engine);
        app.SetAttribute(2, 1);  // a node on bus 1
        ASSERT_EQ(app.Buses().Initialize(false, true, true), 0u);
        std::uint32_t r = 1;
        RunStepping([&] { r = pages.InitializeObjects(&client, 'e', 'n'); });
        ASSERT_EQ(r, 0u);
    }
    void TearDown() override
    {
        app.Updater().Suspend();
        CANBypass_Close(terminal);
        ISOShutdownStack();
        ISOCloseClientMsgReceiver(receiver);
        CANBypass_DeleteInfo();
        CANControllerStop();
        VIAPI_StartRun();
    }

    void Passes()
    {
        ASSERT_TRUE(ISOTheStack().WaitForPasses(2));
        CANControllerSettle();
    }
    // A context that sends to the fake terminal over the bypass.
    void Found(VIAPIContext& context)
    {
        context.terminalNode = terminal;
        context.terminalAddress = kTerminalAddress;
        context.canChannel = kBus;
        context.state = VIAPIState::StartupRequestsSent;
    }
    // Runs a call that waits on the time base on its own thread while the
    // clock moves.
    template <class Call> void RunStepping(Call call) { nimtest::RunStepped(call); }

    Recorded Take() { return Recorded{SentSoFar(client.GetContext())}; }

    void AddNode(std::int32_t bus, std::uint8_t address, const char* name, std::uint32_t count = 0)
    {
        CNIMNode node;
        node.address = address;
        node.SetName(name);
        node.messageCount = count;
        app.Buses().ByBusId(bus)->Nodes().Insert(address, node);
    }

    std::vector<NIMEvent_T> Events()
    {
        std::vector<NIMEvent_T> events;
        NIMEvent_T event;
        while (app.Events().Receive(event, false))
            events.push_back(event);
        return events;
    }
    static bool CursorRowDrawn(const std::vector<NIMEvent_T>& events)
    {
        return std::any_of(events.begin(), events.end(),
                           [](const NIMEvent_T& e) { return e.source == NIM_SOURCE_OPERATOR && e.type == 9020; });
    }

    // The pages as the task enters one, the updater stopped again after.
    void Enter(std::uint32_t index, std::uint16_t page)
    {
        app.SetStartPage(page);
        pages.Handler(index).Activate();
        RunStepping([&] { pages.Handler(index).Enter(); });
        app.Updater().Suspend();
    }

    SteppedClock& clock = testsupport::SteppedTimerClock();
    testsupport::TempDir root{"nimpages"};
    testsupport::OutputCapture quiet;
    ISOReceiverHandle receiver = nullptr;
    std::uint8_t terminal = ISO_NO_NODE;
    Client client;
    QuietEngine engine;
    CNIMApp app;
    CNIMVIObjects pages{app};
};

TEST_F(NIMPages, ThePoolGoesToTheMessageCentersWorkingSetWithTheListsPointedAtOnceItEnds)
{
    // Taken again from a fresh start: the fixture's start is what is checked.
    (void)Take();
    Client other;
    Found(other.GetContext());
    CNIMApp secondApp;
    CNIMVIObjects second(secondApp);
    std::uint32_t r = 1;
    RunStepping([&] { r = second.InitializeObjects(&other, 'd', 'e'); });
    ASSERT_EQ(r, 0u);
    const std::vector<Bytes> sent = SentSoFar(other.GetContext());
    auto at = [&](std::uint8_t command, std::size_t from = 0) {
        for (std::size_t i = from; i < sent.size(); ++i)
            if (sent[i][0] == command)
                return i;
        return sent.size();
    };
    const std::size_t firstPool = at(0x11);
    const std::size_t end = at(0x12);
    ASSERT_LT(firstPool, end);
    EXPECT_EQ(at(0x11, end), sent.size()) << "nothing after the end of the pool but commands";
    // Both masks get the message center's soft keys before the pool ends.
    std::vector<std::uint16_t> softKeyMasks;
    for (std::size_t i = 0; i < end; ++i)
        if (sent[i][0] == 0xAE) {
            EXPECT_EQ(U16(sent[i], 4), 1004);
            softKeyMasks.push_back(U16(sent[i], 2));
        }
    EXPECT_EQ(softKeyMasks, (std::vector<std::uint16_t>{9003, 9000}));
    const Recorded after{std::vector<Bytes>(sent.begin() + std::ptrdiff_t(end), sent.end())};
    EXPECT_EQ(after.Number(pool::ControllersListSlot), 9020);
    EXPECT_EQ(after.Number(pool::DetailsListSlot), 9031);
    EXPECT_EQ(after.Attribute(256, 203) & 0xFFFF, 1105);
    EXPECT_EQ(second.Letters(), "de");
}

TEST_F(NIMPages, LanguageLettersOutsideAToZKeepTheLoadedLanguage)
{
    (void)Take();
    for (const char* letters : {"e1", "..", "./", "EN", "e/"}) {
        SCOPED_TRACE(letters);
        testsupport::OutputCapture log;
        EXPECT_EQ(pages.LoadLanguage(letters[0], letters[1]), 0u);
        EXPECT_EQ(pages.Letters(), "en");
        EXPECT_TRUE(Take().all.empty());
        EXPECT_NE(log.Text().find("Network Info: ERROR - language letters"), std::string::npos);
    }
    std::uint32_t r = 1;
    RunStepping([&] { r = pages.LoadLanguage('d', 'e'); });
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(pages.Letters(), "de");
    const Recorded sent = Take();
    EXPECT_EQ(sent.Count(0x11), 1u);
    EXPECT_EQ(sent.Count(0x12), 1u);
    // The same letters again load nothing.
    RunStepping([&] { r = pages.LoadLanguage('d', 'e'); });
    EXPECT_TRUE(Take().all.empty());
}

TEST_F(NIMPages, TheCcdBusShowsItsLabelsAndBlockAndWritesOnlyItsThreeCounters)
{
    app.UserIM().SetSelectedBus(NIM_CCD_BUS);
    (void)Take();
    Enter(1, NIM_PAGE_BUS);
    const Recorded sent = Take();
    EXPECT_EQ(sent.Attribute(pool::CountLabel, 6), pool::CcdCountLabel);
    EXPECT_EQ(sent.Attribute(pool::VoltageLabel, 6), pool::CcdVoltageLabel);
    EXPECT_EQ(sent.Number(pool::StatusBlockSlot), pool::CcdStatusBlock);
    const std::vector<std::uint16_t> changed = sent.NumbersChanged();
    for (std::uint16_t id : {pool::Ccd1.id, pool::Ccd2.id, pool::Ccd3.id})
        EXPECT_NE(std::find(changed.begin(), changed.end(), id), changed.end()) << id;
    for (std::uint16_t id : {pool::Errors1.id, pool::Errors2.id, pool::Errors3.id, pool::Errors4.id})
        EXPECT_EQ(std::find(changed.begin(), changed.end(), id), changed.end()) << id;
    for (std::uint16_t id : {pool::BusOffValue.id, pool::PassiveValue.id, pool::WarningValue.id})
        EXPECT_EQ(sent.Attribute(id, 6), -1) << id;
    EXPECT_EQ(sent.ListItem(pool::BusList, 2), pool::CcdBusItem) << "the bus page offers the CCD bus";

    // A CAN bus then: its labels, block, flags and counts.
    pages.Handler(1).HandleEvent({NIM_SOURCE_OPERATOR, pool::BusList, 0, 0});
    app.Updater().Suspend();
    const Recorded can = Take();
    EXPECT_EQ(can.Attribute(pool::CountLabel, 6), pool::CanCountLabel);
    EXPECT_EQ(can.Number(pool::StatusBlockSlot), pool::CanStatusBlock);
    EXPECT_EQ(can.Attribute(pool::BusOffValue, 6), pool::NoText);
    EXPECT_NE(can.Number(pool::Errors1), -1);
}

TEST_F(NIMPages, TheControllersPageNeverOffersTheCcdBusAndFallsBackToTheFirstPresentBus)
{
    AddNode(1, 0x30, "NOD");
    app.UserIM().SetSelectedBus(NIM_CCD_BUS);
    (void)Take();
    Enter(0, NIM_PAGE_CONTROLLERS);
    const Recorded sent = Take();
    EXPECT_EQ(app.UserIM().SelectedBus(), 1) << "entry 0, bus 1, is the first present bus";
    EXPECT_EQ(sent.ListItem(pool::BusList, 0), pool::CanBusItem);
    EXPECT_EQ(sent.ListItem(pool::BusList, 1), 0xFFFF) << "bus 0 is absent";
    EXPECT_EQ(sent.ListItem(pool::BusList, 2), 0xFFFF) << "never the CCD bus";

    // Choosing the CCD entry (or the absent one) does nothing.
    for (std::uint32_t entry : {1u, 2u}) {
        NIMEvent_T event{NIM_SOURCE_OPERATOR, pool::BusList, entry, 0};
        pages.Handler(0).HandleEvent(event);
        EXPECT_EQ(app.UserIM().SelectedBus(), 1);
    }
}

TEST_F(NIMPages, AControllerRowShowsItsNameAddressAndCountOrTheNoNameText)
{
    AddNode(1, 28, "");
    AddNode(1, 0x30, "NO\x01" "D", 17);
    app.UserIM().SetSelectedBus(1);
    (void)Take();
    ASSERT_EQ(pages.FillControllers(), 0);
    const Recorded sent = Take();
    const std::vector<std::string> strings = sent.Strings();
    for (const char* text : {"0x1C", "0x30", "NO?D", "17", "0"})
        EXPECT_NE(std::find(strings.begin(), strings.end(), text), strings.end()) << text;
    const std::int64_t noNameRefs = std::count_if(sent.all.begin(), sent.all.end(), [](const Bytes& m) {
        return m[0] == kChangeAttribute && m[3] == 6 && U32(m, 4) == pool::NoName;
    });
    EXPECT_EQ(noNameRefs, 1) << "the controller without a name";
    std::uint8_t address = 0;
    std::int32_t bus = -1;
    ASSERT_TRUE(pages.ControllerAt(1, address, bus));
    EXPECT_EQ(address, 0x30);
    EXPECT_EQ(bus, 1);
    EXPECT_TRUE(CursorRowDrawn(Events()));

    // A row drawn again with nothing changed sends nothing.
    pages.UpdateControllerRow(1, 0x30);
    EXPECT_TRUE(Take().all.empty());
    app.Buses().ByBusId(1)->Nodes().Get(0x30)->messageCount = 18;
    pages.UpdateControllerRow(1, 0x30);
    EXPECT_EQ(Take().Strings(), std::vector<std::string>{"18"});
}

TEST_F(NIMPages, EachNewCursorRowStartsTheSelectionDelay)
{
    for (std::uint8_t address : {0x20, 0x21, 0x22})
        AddNode(1, address, "N");
    app.UserIM().SetSelectedBus(1);
    app.SetStartPage(NIM_PAGE_CONTROLLERS);
    pages.Handler(0).Activate();
    ASSERT_EQ(pages.FillControllers(), 0);
    auto handle = [&] {
        for (const NIMEvent_T& event : Events())
            pages.Handler(0).HandleEvent(event);
    };
    handle();
    EXPECT_EQ(app.UserIM().SelectedAddress(), 0x20) << "the first controller is the cursor row";
    const std::uint32_t first = app.Updater().SelectionTime();
    EXPECT_NE(first, 0u);

    const std::uint16_t down = pages.Controllers().GetDownButton()->GetObjectId();
    clock.Advance(10);
    pages.Handler(0).HandleEvent({NIM_SOURCE_OPERATOR, down, 0, 0});
    handle();
    EXPECT_EQ(app.UserIM().SelectedAddress(), 0x21);
    EXPECT_EQ(pages.CursorIndex(), 1u);
    const std::uint32_t second = app.Updater().SelectionTime();
    EXPECT_GT(second, first);
    // An insertion before the cursor keeps the cursor's controller.
    AddNode(1, 0x10, "N");
    pages.AddNewControllers(1);
    handle();
    EXPECT_EQ(app.UserIM().SelectedAddress(), 0x21);
    EXPECT_EQ(app.Updater().SelectionTime(), second);
    std::uint8_t address = 0;
    std::int32_t bus = -1;
    ASSERT_TRUE(pages.ControllerAt(0, address, bus));
    EXPECT_EQ(address, 0x10);
}

TEST_F(NIMPages, ALongDetailTextComesAsALabelLineAndLinesOfFiftyEightCharacters)
{
    const std::string a(58, 'a'), b(58, 'b');
    const struct {
        std::string text;
        std::vector<std::string> values;
    } cases[] = {{a + b + "cccc", {a, b, "cccc"}}, {a + b, {a, b, ""}}};
    for (const auto& c : cases) {
        pages.ClearDetails();
        pages.AddDetailLine({9171, c.text});
        ASSERT_EQ(pages.DetailItemsInUse(), c.values.size() + 1);
        const auto& items = pages.Details().Items();
        auto item = items.begin();
        EXPECT_EQ((*item)->label, 9171);
        for (const std::string& value : c.values) {
            ++item;
            EXPECT_EQ((*item)->label, NIM_NO_OBJECT);
            EXPECT_EQ((*item)->text, value);
        }
    }
    // Drawn: the label row shows the label object, the value rows their
    // texts, within the strings' length.
    (void)Take();
    pages.Details().Refresh(true);
    const Recorded sent = Take();
    EXPECT_NE(std::find_if(sent.all.begin(), sent.all.end(),
                           [](const Bytes& m) { return m[0] == kChangeAttribute && m[3] == 6 && U32(m, 4) == 9171; }),
              sent.all.end());
    const std::vector<std::string> strings = sent.Strings();
    EXPECT_NE(std::find(strings.begin(), strings.end(), a), strings.end());
    EXPECT_NE(std::find(strings.begin(), strings.end(), b), strings.end());

    // More than the list holds is not added.
    pages.ClearDetails();
    testsupport::OutputCapture log;
    for (int i = 0; i < 40; ++i)
        pages.AddDetailLine({9171, a + "x"});
    EXPECT_EQ(pages.DetailItemsInUse(), 99u);
    EXPECT_NE(log.Text().find("DESIGN ERROR - need to bump up MAX_LINES_IN_DETAILS"), std::string::npos);
}

}  // namespace
