#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "BoundaryRings.hpp"
#include "CormiraKX3UIApp/Controls/KXGuidanceMessageControl.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXPageStateController.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "UIAppFixture.hpp"

using namespace uiapp_test;

namespace {

constexpr std::uint32_t kNotice = 0x0201004A;
constexpr std::uint32_t kCommand = 0x0201004B;
constexpr std::uint32_t kCollectionChanged = 0x0201004C;

// A message of the given length: zeros but for the type, the length and
// what is put.
struct Layout {
    Layout(std::uint32_t type, std::uint32_t length) : bytes(Message(type, length)) {}
    template <class T>
    Layout& Put(std::size_t at, T value)
    {
        std::memcpy(bytes.data() + at, &value, sizeof value);
        return *this;
    }
    Layout& Text(std::size_t at, const char* text)
    {
        std::memcpy(bytes.data() + at, text, std::strlen(text));
        return *this;
    }
    Bytes bytes;
};

class BoundaryCoordinator : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
        recording = NamedQueue("AcBoundRecordQ");
        Drain(recording);
        Create();
    }
    KXBoundaryCoordinator& Boundary() { return Main().GetBoundaryCoordinator(); }
    void Post(const Layout& message)
    {
        Main().ProcessMessage(IPCMessage(message.bytes.data(), message.bytes.size()));
        Pump();
    }
    void PostState(std::uint32_t state, std::uint16_t flags)
    {
        Post(Layout(kNotice, 40).Put<std::uint32_t>(20, 4).Put(24, state).Put(28, flags));
    }
    std::int32_t PageState() { return Main().GetPageStateController().CurrentState(); }

    std::uint32_t recording = 0;
};

TEST_F(BoundaryCoordinator, EachCommandGoesOutInTheRecordingTasksLayout)
{
    KXBoundaryOffsets& page = Boundary().GetOffsetsPage();
    struct Case {
        const char* what;
        std::function<bool()> act;
        std::vector<Bytes> sent;
    };
    const Case cases[] = {
        {"6: a 30-character name goes as its first 25",
         [&] { return Boundary().NameNewBoundary("Pond by the north gate, rocky"); },
         {Layout(kCommand, 56)
              .Put<std::uint32_t>(20, 6)
              .Put<std::uint32_t>(24, 2)
              .Text(28, "Pond by the north gate, r")
              .bytes}},
        {"7: the exterior, none recorded yet",
         [&] {
             page.GetKindList().SetSelectedIndex(0);
             return Boundary().OverwriteBoundary();
         },
         {Layout(kCommand, 48).Put<std::uint32_t>(20, 7).Put<std::int32_t>(44, -1).bytes}},
        {"7: an interior on one of the list's own rows",
         [&] {
             page.GetKindList().SetSelectedIndex(1);
             page.GetInteriorList().SetSelectedIndex(1);
             return Boundary().OverwriteBoundary();
         },
         {Layout(kCommand, 48).Put<std::uint32_t>(20, 7).Put<std::uint32_t>(24, 2).Put<std::int32_t>(44, -1).bytes}},
        {"9 without a kind chosen: kind 255, no boundary",
         [&] {
             page.GetKindList().SetSelectedIndex(-1);
             Drain(recording);
             return Boundary().SendRecordingSettings();
         },
         {}},
        {"11: pause",
         [&] { return Boundary().SendRecordingState(3); },
         {Layout(kCommand, 28).Put<std::uint32_t>(20, 11).Put<std::uint32_t>(24, 3).bytes}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.act());
        std::vector<Bytes> sent = Drain(recording);
        if (c.sent.empty()) {
            // Only the selection is looked at: the offset has its own test.
            ASSERT_EQ(sent.size(), 2u);
            EXPECT_EQ(sent[1], Layout(kCommand, 48)
                                   .Put<std::uint32_t>(20, 9)
                                   .Put<std::uint32_t>(24, 255)
                                   .Put<std::int32_t>(44, -1)
                                   .bytes);
        } else {
            EXPECT_EQ(sent, c.sent);
        }
    }
}

TEST_F(BoundaryCoordinator, TheRecordingSettingsGoOutAsTheTaskLastReportedThemUntilTheOperatorChangesThem)
{
    BaseNumber offset;
    ASSERT_EQ(offset.SetValueWithUnitId(1.75, "m"), SC_SUCCESS);
    // Reported: 1.75 m, the task's side 1 (shown as direction 2), position
    // source 1 (the right side).
    Post(Layout(kNotice, 200)
             .Put<std::uint32_t>(20, 3)
             .Put(32, 1.75)
             .Put(40, offset.GetSourceUnitOfMeasure())
             .Put<std::uint32_t>(64, 1)
             .Put<std::uint32_t>(68, 1)
             .Put<std::int32_t>(88, -1)
             .Put<std::uint32_t>(192, 0));
    KXBoundaryOffsets& page = Boundary().GetOffsetsPage();
    page.RefreshData();
    Drain(recording);
    const auto sendAndRead = [&](double& metres, std::uint32_t& direction, std::uint32_t& side) {
        ASSERT_TRUE(Boundary().SendRecordingSettings());
        const std::vector<Bytes> sent = Drain(recording);
        ASSERT_EQ(sent.size(), 2u);
        std::uint32_t command = 0;
        std::memcpy(&command, sent[0].data() + 20, 4);
        EXPECT_EQ(command, 10u);
        double value = 0.0;
        UnitOfMeasure* unit = nullptr;
        std::memcpy(&value, sent[0].data() + 24, 8);
        std::memcpy(&unit, sent[0].data() + 32, sizeof unit);
        std::memcpy(&direction, sent[0].data() + 40, 4);
        std::memcpy(&side, sent[0].data() + 44, 4);
        BaseNumber number;
        ASSERT_NE(unit, nullptr);
        number.SetValue(value, unit);
        ASSERT_EQ(number.GetValueInUnit(&metres, "m"), SC_SUCCESS);
        // Nothing recorded: the exterior kind, and no boundary to name.
        EXPECT_EQ(sent[1], Layout(kCommand, 48).Put<std::uint32_t>(20, 9).Put<std::int32_t>(44, -1).bytes);
    };
    double metres = 0.0;
    std::uint32_t direction = 0, side = 0;
    sendAndRead(metres, direction, side);
    EXPECT_NEAR(metres, 1.75, 1e-9);
    EXPECT_EQ(direction, 2u);
    EXPECT_EQ(side, 1u);
    // The position button steps on from what was reported.
    Release(KXBoundaryOffsets::kPositionButton);
    sendAndRead(metres, direction, side);
    EXPECT_EQ(direction, 0u);
    EXPECT_EQ(side, 1u);
}

TEST_F(BoundaryCoordinator, WithoutTheRecordingTasksQueueACommandFails)
{
    MsgQDelete(recording);
    EXPECT_FALSE(Boundary().SendRecordingState(2));
    EXPECT_FALSE(Boundary().SendRecordingSettings());
    EXPECT_EQ(Count("KXBoundaryCoordinator::SendRecordingCommand(): ERROR"), 3u);
}

TEST_F(BoundaryCoordinator, TheRunPageButtonsAndTheirPopupsSendTheRecordingRequests)
{
    const auto requests = [&] {
        std::vector<std::uint32_t> out;
        for (const Bytes& m : Drain(recording)) {
            std::uint32_t request = 0;
            std::memcpy(&request, m.data() + 24, 4);
            out.push_back(request);
        }
        return out;
    };
    // Without the guidance position recording is refused (with the notice).
    Release(KXBoundaryRecordingHandlers::kRecordKey);
    Pump();
    EXPECT_TRUE(requests().empty());
    Post(Layout(0x02030055, 24).Put<std::uint32_t>(20, 1));
    Release(KXBoundaryRecordingHandlers::kRecordKey);
    Release(KXBoundaryRecordingHandlers::kPauseKey);
    EXPECT_EQ(requests(), (std::vector<std::uint32_t>{2, 3}));

    Release(KXBoundaryRecordingHandlers::kCancelKey);
    Pump();
    ASSERT_EQ(Visible(), Page("CancelBoundaryPopup"));
    PageEvent(UI_PAGE_CANCEL, "CancelBoundaryPopup");
    Release(KXBoundaryRecordingHandlers::kCompleteKey);
    Pump();
    ASSERT_EQ(Visible(), Page("CompleteBoundaryPopup"));
    PageEvent(UI_PAGE_ACCEPT, "CompleteBoundaryPopup");
    EXPECT_EQ(requests(), (std::vector<std::uint32_t>{4, 5, 4, 0}));
    Release(KXBoundaryRecordingHandlers::kCancelKey);
    Pump();
    PageEvent(UI_PAGE_ACCEPT, "CancelBoundaryPopup");
    EXPECT_EQ(requests(), (std::vector<std::uint32_t>{4, 1}));
    // Either accept leaves for the field's quick change.
    EXPECT_NE(Visible(), Page("CancelBoundaryPopup"));
}

TEST_F(BoundaryCoordinator, TheRecordingSettingsAreKeptOnlyFromAWholeReport)
{
    BaseNumber offset;
    ASSERT_EQ(offset.SetValueWithUnitId(2.5, "m"), SC_SUCCESS);
    const auto report = [&](std::uint32_t side, std::uint32_t length) {
        Layout settings(kNotice, length);
        if (length >= 200) {
            settings.Put<std::uint32_t>(20, 3)
                .Put(32, 2.5)
                .Put(40, offset.GetSourceUnitOfMeasure())
                .Put<std::uint32_t>(64, side)
                .Put<std::uint32_t>(68, 1)
                .Put<std::int32_t>(88, 4)
                .Put<std::uint32_t>(192, 7);
        } else {
            settings.Put<std::uint32_t>(20, 3).Put<std::uint32_t>(64, 9);
        }
        return settings;
    };
    for (const auto& [side, stored] : {std::pair{1u, 2u}, std::pair{0u, 0u}, std::pair{2u, 2u}}) {
        SCOPED_TRACE(side);
        Post(report(side, 200));
        const KXBoundaryCoordinator::RecordingData& data = Boundary().GetRecordingData();
        EXPECT_EQ(data.direction, stored);
        EXPECT_EQ(data.mode, 1u);
        EXPECT_EQ(data.interiorIndex, 4);
        EXPECT_EQ(data.machineKind, 7u);
        double metres = 0.0;
        ASSERT_EQ(data.offset.GetValueInUnit(&metres, "m"), SC_SUCCESS);
        EXPECT_EQ(metres, 2.5);
    }
    // A report cut short of the machine kind changes nothing.
    Post(report(0, 195));
    EXPECT_EQ(Boundary().GetRecordingData().direction, 2u);

    // The field summary.
    const std::uint8_t field[16] = {0x5A, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    Layout summary(kNotice, 56);
    summary.Put<std::uint32_t>(20, 5).Put(40, 12.5).Put<std::uint8_t>(48, 0);
    std::memcpy(summary.bytes.data() + 24, field, 16);
    Post(summary);
    EXPECT_EQ(Boundary().GetFieldId(), BDC_ERID(field));
    EXPECT_EQ(Boundary().GetFieldArea(), 12.5);
    EXPECT_EQ(Boundary().GetSummaryFlag(), 0);
}

TEST_F(BoundaryCoordinator, TheRecordingStateDrivesTheRunPagesBoundaryStates)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        std::int32_t pageState;
    };
    const Step steps[] = {
        {"idle while the run page shows no boundary state", [&] { PostState(0, 0); }, 0},
        {"forced", [&] { Boundary().UpdatePageState(true); }, 18},
        {"idle with the flag, from a boundary state", [&] { PostState(0, 2); }, 19},
        {"recording", [&] { PostState(2, 0); }, 20},
        {"paused", [&] { PostState(3, 0); }, 21},
        {"paused with the flag", [&] { PostState(3, 2); }, 22},
        {"idle again, not from 18 or 19", [&] { PostState(0, 0); }, 22},
        {"an unknown state", [&] { PostState(7, 0); }, 22},
        {"an unknown state, forced", [&] { Boundary().UpdatePageState(true); }, 22},
        {"idle, forced",
         [&] {
             PostState(0, 0);
             Boundary().UpdatePageState(true);
         },
         18},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(PageState(), s.pageState);
    }
    EXPECT_FALSE(Boundary().IsRecording());
    PostState(3, 0);
    EXPECT_TRUE(Boundary().IsRecording());
}

// A recording held by the machine, not by the operator, says why in the
// state text: reverse first, then the lost position, then a hold; the
// operator's own pause keeps the plain text.
TEST_F(BoundaryCoordinator, TheStateTextSaysWhatHoldsTheRecording)
{
    namespace pool = kx3::cormira;
    struct Case {
        std::uint32_t state;
        std::uint16_t flags;
        std::int32_t pageState;
        std::uint16_t text;
    };
    const Case cases[] = {
        {0, 3, 19, pool::BoundaryPausedReverseMessage.id},
        {3, 2, 22, pool::BoundaryPausedReverseMessage.id},
        {3, 10, 22, pool::BoundaryPausedReverseMessage.id},
        {3, 8, 21, pool::BoundaryPausedNoGPSMessage.id},
        {3, 12, 21, pool::BoundaryPausedNoGPSMessage.id},
        {3, 4, 21, pool::BoundaryPausedHoldMessage.id},
        {3, 1, 21, KXPageStateController::PageStateInfoArray[21].MessageObject},
        {3, 2, 22, pool::BoundaryPausedReverseMessage.id},
        {3, 0, 21, KXPageStateController::PageStateInfoArray[21].MessageObject},
    };
    Main().GetPageStateController().SetGuidanceGPSState(true);
    PostState(0, 0);
    Boundary().UpdatePageState(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " flags " << c.flags);
        PostState(c.state, c.flags);
        ASSERT_EQ(PageState(), c.pageState);
        EXPECT_EQ(Main().GetGuidanceCoordinator().GetMessageControl().GetOnScreenText(), c.text);
    }
}

// A start the task refuses is explained by a notice naming what holds the
// recording, as the state text does (reverse first); a start it takes, or a
// state report no start asked for, shows none.
TEST_F(BoundaryCoordinator, ARefusedStartIsExplainedByANotice)
{
    struct Case {
        bool asked;
        std::uint32_t state;
        std::uint16_t flags;
        const char* notice;  // nullptr: none
    };
    const Case cases[] = {
        {true, 0, 3, "BoundaryRefusedReversePopup"},
        {true, 3, 10, "BoundaryRefusedReversePopup"},
        {true, 0, 9, "NotAvailableWithNoGPS"},
        {true, 0, 5, "BoundaryRefusedHoldPopup"},
        {true, 2, 0, nullptr},
        {false, 0, 3, nullptr},
    };
    // The display's own working set active, so that notices show as
    // popups; the guidance position valid, so that the record key sends its
    // start.
    Route({UI_PAGE_WORKING_SET_ACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Post(Layout(0x02030055, 24).Put<std::uint32_t>(20, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " flags " << c.flags << " asked " << c.asked);
        MaskManagerCloseAllPopupsAndWarnings();
        PostState(0, 0);
        const std::uint16_t before = Visible();
        if (c.asked) {
            Release(KXBoundaryRecordingHandlers::kRecordKey);
            Pump();
            ASSERT_EQ(Drain(recording).size(), 1u);
        }
        PostState(c.state, c.flags);
        EXPECT_EQ(Visible(), c.notice == nullptr ? before : Page(c.notice));
        // Only the answer to the start is explained.
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
        const std::uint16_t after = Visible();
        PostState(c.state, c.flags);
        EXPECT_EQ(Visible(), after);
    }
}

TEST_F(BoundaryCoordinator, PopupRequestsShowTheirPageOnlyWhenAskedToShow)
{
    struct Case {
        std::uint32_t kind;
        std::uint8_t show;
        const char* page;  // nullptr: none
    };
    const Case cases[] = {
        {0, 1, "LossOfGPSWhileRecordingBoundaryAlarm"},
        {0, 0, nullptr},
        {2, 1, "InvalidBoundaryPopup"},
        {4, 1, "InvalidBoundaryPopup"},
        {1, 1, nullptr},
        {3, 1, nullptr},
        {5, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << int(c.show));
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
        const std::uint16_t before = Visible();
        Post(Layout(kNotice, 32).Put<std::uint32_t>(20, 1).Put(24, c.kind).Put(28, c.show));
        EXPECT_EQ(Visible(), c.page == nullptr ? before : Page(c.page));
    }
}

TEST_F(BoundaryCoordinator, TheListIsRebuiltFromTheCollectionOnlyAfterItChanged)
{
    struct Spatial {
        Spatial() { SpatialLibraryManager::Create(); }
        ~Spatial() { SpatialLibraryManager::Destroy(); }
    } spatial;
    brtest::Collection field;
    BR_Boundary* exterior = field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, brtest::Rectangle(0, 0, 500, 500), true);
    BR_Boundary* pond = field.Add(BR_Boundary::BOUNDARY_TYPE_INTERIOR, brtest::Rectangle(10, 10, 50, 50));
    pond->SetName("Pond");
    // Named, nothing driven yet.
    BR_Boundary* newPond = field.collection.CreateBoundaryOfType(BR_Boundary::BOUNDARY_TYPE_INTERIOR);
    newPond->SetName("North pond");
    BR_Boundary* rock = field.Add(BR_Boundary::BOUNDARY_TYPE_INTERIOR, brtest::Rectangle(60, 60, 80, 80), true);
    rock->SetName("Rock");
    for (BR_Boundary* b : {exterior, pond, rock})
        ASSERT_EQ(b->Finalize(), SC_SUCCESS);
    // Every boundary with its shape; the task finds them by the shape's id.
    const auto id = [](const BR_Boundary* b) { return static_cast<std::int32_t>(b->GetShape()->GetId()); };
    ASSERT_NE(id(rock), id(pond));
    field.collection.GetActiveList() = {exterior, pond, newPond, rock};
    BoundaryCollectionHandle handle;
    handle.collection = &field.collection;

    const int refreshesBefore = Main().GetSetupCoordinator().GetFieldPage().GetRefreshRequests();
    // Before any collection: no exterior boundary, nothing recorded for it.
    EXPECT_EQ(Boundary().GetExteriorEntry().index, -1);
    EXPECT_EQ(Boundary().GetExteriorEntry().flag, 1);
    Post(Layout(kCollectionChanged, 24 + sizeof(void*)).Put(24, &handle));
    const KXBoundaryCoordinator::BoundaryEntry outside = Boundary().GetExteriorEntry();
    EXPECT_EQ(outside.index, id(exterior));
    EXPECT_EQ(outside.name, "");
    EXPECT_EQ(outside.flag, 0);
    ASSERT_EQ(Boundary().GetInteriorCount(), 3u);
    EXPECT_EQ(Boundary().GetInteriorEntry(0).name, "Pond");
    EXPECT_EQ(Boundary().GetInteriorEntry(0).index, id(pond));
    EXPECT_EQ(Boundary().GetInteriorEntry(0).flag, 0);
    EXPECT_EQ(Boundary().GetInteriorEntry(1).name, "North pond");
    EXPECT_EQ(Boundary().GetInteriorEntry(1).flag, 1);
    EXPECT_EQ(Boundary().GetInteriorEntry(2).name, "Rock");
    for (std::int32_t outsideIndex : {-1, 3, 1000}) {
        const KXBoundaryCoordinator::BoundaryEntry none = Boundary().GetInteriorEntry(outsideIndex);
        EXPECT_EQ(none.name, "");
        EXPECT_EQ(none.index, -1);
        EXPECT_EQ(none.flag, 0);
    }
    EXPECT_EQ(Main().GetSetupCoordinator().GetFieldPage().GetRefreshRequests(), refreshesBefore + 1);

    // Changes in the collection are seen only after the next change message.
    rock->SetName("Boulder");
    EXPECT_EQ(Boundary().GetInteriorEntry(2).name, "Rock");
    Post(Layout(kCollectionChanged, 24 + sizeof(void*)).Put(24, &handle));
    EXPECT_EQ(Boundary().GetInteriorEntry(2).name, "Boulder");
    // While the task works on the collection the list read before stays,
    // and the next look after the work reads it.
    handle.busy = 1;
    rock->SetName("Stone");
    Post(Layout(kCollectionChanged, 24 + sizeof(void*)).Put(24, &handle));
    EXPECT_EQ(Boundary().GetInteriorEntry(2).name, "Boulder");
    handle.busy = 0;
    EXPECT_EQ(Boundary().GetInteriorEntry(2).name, "Stone");

    // The selected interior goes by its shape's id.
    KXBoundaryOffsets& page = Boundary().GetOffsetsPage();
    page.FillLists();
    page.GetKindList().SetSelectedIndex(1);
    page.GetInteriorList().SetSelectedIndex(KXBoundaryOffsets::kFixedItems + 2);
    Drain(recording);
    EXPECT_TRUE(Boundary().OverwriteBoundary());
    page.GetKindList().SetSelectedIndex(0);
    EXPECT_TRUE(Boundary().OverwriteBoundary());
    const std::vector<Bytes> sent = Drain(recording);
    ASSERT_EQ(sent.size(), 2u);
    std::int32_t index = 0;
    std::memcpy(&index, sent[0].data() + 44, 4);
    EXPECT_EQ(index, id(rock));
    std::memcpy(&index, sent[1].data() + 44, 4);
    EXPECT_EQ(index, id(exterior));
}

}  // namespace
