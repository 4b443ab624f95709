#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BDC/BDC_SetupRootLock.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "BoundaryRings.hpp"
#include "CSDR/CSDRValues.hpp"
#include "CormiraKX3UIApp/Pages/Boundary/KXBoundaryOffsets.hpp"
#include "CormiraKX3UIApp/Pages/Boundary/KXBoundaryRecordingHandlers.hpp"
#include "FieldTestSupport.hpp"
#include "SetupFixture.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "UISupport/UINumericField.hpp"

namespace uiapp_test {
namespace {

using uisupport_test::NumberChange;
using uisupport_test::StringChange;

constexpr std::uint32_t kNotice = 0x0201004A;
constexpr std::uint32_t kCollectionChanged = 0x0201004C;

struct Command {
    std::uint32_t number = 0;
    Bytes bytes;
    std::uint32_t Word(std::size_t at) const
    {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }
    std::int32_t Id() const { return static_cast<std::int32_t>(Word(44)); }
    std::string Name() const { return std::string(reinterpret_cast<const char*>(bytes.data() + 28)); }
};

// A field with a complete setup, the boundary recording task's queue read
// by the test, and the task's boundary collection made by the test.
class BoundaryPages : public SetupApp {
protected:
    void SetUp() override
    {
        SpatialLibraryManager::Create();
        SetupApp::SetUp();
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
        recording = NamedQueue("AcBoundRecordQ");
        Drain(recording);
        BDC_ERID client, farm, field;
        {
            BDC_SetupRootLock lock(root);
            ASSERT_EQ(root->NewClient("Jones", client), 0u);
            ASSERT_EQ(root->NewFarm(client, "Hill", farm), 0u);
            ASSERT_EQ(root->NewField(farm, "North", field), 0u);
        }
        WriteCurrent([&](CSDRDataObjectWriter& w) {
            w.SetClientERID(client);
            w.SetFarmERID(farm);
            w.SetFieldERID(field);
            w.SetMachineNameERID(BDC_ERID::FromWords(0x51, 0x52, 0x53, 4));
            w.SetConnectionType(CSDRMakeDefined(1009, 5148));
            w.SetImplementNameERID(BDC_ERID::FromWords(0x51, 0x52, 0x53, 5), 1);
        });
        Coordinator().SetRecordingSourceA(1);
        ASSERT_TRUE(Coordinator().IsSetupComplete());
        rings = std::make_unique<brtest::Collection>();
        handle.collection = &rings->collection;
    }
    void TearDown() override
    {
        SetupApp::TearDown();
        rings.reset();
        SpatialLibraryManager::Destroy();
    }

    KXBoundaryOffsets& Offsets() { return Main().GetBoundaryCoordinator().GetOffsetsPage(); }
    void Post(const Bytes& bytes)
    {
        Main().ProcessMessage(IPCMessage(bytes.data(), bytes.size()));
        Pump();
    }
    // The task announces a changed collection.
    void PostCollection()
    {
        Bytes bytes = Message(kCollectionChanged, 24 + sizeof(void*));
        BoundaryCollectionHandle* pointer = &handle;
        std::memcpy(bytes.data() + 24, &pointer, sizeof pointer);
        Post(bytes);
    }
    // The task's settings: 2 m, the corner (0, 2), the machine picture and
    // the current boundary.
    void PostSettings(std::uint32_t machine, std::int32_t current = -1)
    {
        Bytes bytes = Message(kNotice, 200);
        const std::uint32_t kind = 3, side = 1, source = 0;
        const double metres = 2.0;
        BaseNumber number;
        number.SetValueWithUnitId(metres, "m");
        UnitOfMeasure* unit = number.GetSourceUnitOfMeasure();
        std::memcpy(bytes.data() + 20, &kind, 4);
        std::memcpy(bytes.data() + 32, &metres, 8);
        std::memcpy(bytes.data() + 40, &unit, sizeof unit);
        std::memcpy(bytes.data() + 64, &side, 4);
        std::memcpy(bytes.data() + 68, &source, 4);
        std::memcpy(bytes.data() + 88, &current, 4);
        std::memcpy(bytes.data() + 192, &machine, 4);
        Post(bytes);
    }
    BR_Boundary* AddExterior()
    {
        BR_Boundary* b = rings->Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, brtest::Rectangle(0, 0, 100, 60), true);
        rings->collection.GetActiveList().push_back(b);
        return b;
    }
    BR_Boundary* AddInterior(const std::string& name, double west)
    {
        BR_Boundary* b = rings->Add(BR_Boundary::BOUNDARY_TYPE_INTERIOR, brtest::Rectangle(west, 10, west + 10, 20));
        b->SetName(name);
        rings->collection.GetActiveList().push_back(b);
        return b;
    }
    static std::int32_t Id(const BR_Boundary* b) { return static_cast<std::int32_t>(b->GetShape()->GetId()); }
    // The offsets step after the field step, as the field page's boundary
    // button opens it.
    void ShowOffsets()
    {
        MaskManagerEndWizard();
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
        Coordinator().BuildWizard(KXSetupCoordinator::kQuickChangeField);
        Pump();
        Coordinator().BuildWizard(KXSetupCoordinator::kBoundaryOffsetsStep);
        MaskManagerNextWizardPage();
        Pump();
        ASSERT_EQ(Visible(), Page("KXBoundaryOffsets"));
        Drain(recording);
    }
    std::vector<Command> Commands()
    {
        std::vector<Command> out;
        for (Bytes& bytes : Drain(recording)) {
            Command c;
            c.bytes = std::move(bytes);
            c.number = c.Word(20);
            out.push_back(std::move(c));
        }
        return out;
    }
    static std::vector<std::uint32_t> Numbers(const std::vector<Command>& commands)
    {
        std::vector<std::uint32_t> out;
        for (const Command& c : commands)
            out.push_back(c.number);
        return out;
    }
    void Pick(std::uint16_t list, int index) { Route(NumberChange(list, static_cast<std::uint32_t>(index))); }
    void TypeName(const std::string& name)
    {
        KXIDListField& list = Offsets().GetInteriorList();
        Pick(KXBoundaryOffsets::kInteriorList, list.GetOptionItemIndex());
        Route(StringChange(list.GetStringInputField().GetObjectId(), name));
    }
    // The last enable (1) or disable (0), or show (1) or hide (0), of the
    // object; -1 none.
    int Last(std::uint8_t function, std::uint16_t id) const
    {
        int last = -1;
        for (const Bytes& c : sent)
            if (c.size() >= 4 && c[0] == function && Addresses(c, id))
                last = c[3];
        return last;
    }
    bool OnMapPage() { return Visible() == Main().GetMappingCoordinator().CurrentMapPage().GetPageHandle(); }

    std::uint32_t recording = 0;
    std::unique_ptr<brtest::Collection> rings;
    BoundaryCollectionHandle handle;
};

// ---- The offsets page ----

TEST_F(BoundaryPages, WithoutAnExteriorBoundaryTheExteriorIsRecordedWithoutAsking)
{
    PostCollection();
    ShowOffsets();
    EXPECT_EQ(Last(0xA1, KXBoundaryOffsets::kKindList), 0);
    EXPECT_EQ(Offsets().GetKindList().GetSelectedIndex(), 0);
    EXPECT_EQ(Last(0xA0, KXBoundaryOffsets::kInteriorArea), 0);
    PageEvent(UI_PAGE_NEXT, "KXBoundaryOffsets");
    const std::vector<Command> sent = Commands();
    ASSERT_EQ(Numbers(sent), (std::vector<std::uint32_t>{10, 9}));
    EXPECT_EQ(sent[1].Word(24), 0u);
    EXPECT_EQ(sent[1].Id(), -1);
    EXPECT_TRUE(OnMapPage());
    EXPECT_EQ(Main().GetPageStateController().CurrentState(), 18);
}

TEST_F(BoundaryPages, WithAnExteriorBoundaryTheInteriorKindOpensAndATypedNameNamesTheNewBoundary)
{
    AddExterior();
    AddInterior("Pond", 20);
    PostCollection();
    ShowOffsets();
    EXPECT_EQ(Last(0xA1, KXBoundaryOffsets::kKindList), 1);
    EXPECT_EQ(Offsets().GetKindList().GetSelectedIndex(), 1);
    EXPECT_EQ(Last(0xA0, KXBoundaryOffsets::kInteriorArea), 1);
    EXPECT_EQ(Offsets().GetInteriorList().GetItemCount(), KXBoundaryOffsets::kFixedItems + 1);

    struct Case {
        std::string typed;
        const char* sent;  // nullptr: nothing
    };
    const Case cases[] = {
        {"North pond", "North pond"},
        {"The wet corner by the old gate", "The wet corner by the old"},
        // Already listed, whatever the case: the list selects it instead.
        {"pond", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
        TypeName(c.typed);
        const std::vector<Command> sent = Commands();
        if (c.sent == nullptr) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(Numbers(sent), (std::vector<std::uint32_t>{6}));
        EXPECT_EQ(sent[0].Word(24), 2u);
        EXPECT_EQ(sent[0].Name(), c.sent);
    }
}

TEST_F(BoundaryPages, ARecordedInteriorIsRecordedAgainOnlyAfterTheOperatorAgreed)
{
    AddExterior();
    AddInterior("Pond", 20);
    BR_Boundary* rock = AddInterior("Rock", 50);
    PostCollection();
    ShowOffsets();
    Pick(KXBoundaryOffsets::kInteriorList, KXBoundaryOffsets::kFixedItems + 1);
    EXPECT_EQ(Offsets().GetInteriorList().GetSelectedID(), static_cast<std::uint32_t>(Id(rock)));

    PageEvent(UI_PAGE_NEXT, "KXBoundaryOffsets");
    EXPECT_EQ(Visible(), Page("OverwriteExistingInteriorBoundaryPopup"));
    PageEvent(UI_PAGE_CANCEL, "OverwriteExistingInteriorBoundaryPopup");
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(Visible(), Page("KXBoundaryOffsets"));

    PageEvent(UI_PAGE_NEXT, "KXBoundaryOffsets");
    ASSERT_EQ(Visible(), Page("OverwriteExistingInteriorBoundaryPopup"));
    PageEvent(UI_PAGE_ACCEPT, "OverwriteExistingInteriorBoundaryPopup");
    const std::vector<Command> sent = Commands();
    // Cleared first, then the offset and the boundary to record.
    ASSERT_EQ(Numbers(sent), (std::vector<std::uint32_t>{7, 10, 9}));
    for (std::size_t i : {0u, 2u}) {
        EXPECT_EQ(sent[i].Word(24), 2u);
        EXPECT_EQ(sent[i].Id(), Id(rock));
    }
    EXPECT_TRUE(OnMapPage());
}

TEST_F(BoundaryPages, WithNoKindChosenNextDoesNothing)
{
    AddExterior();
    PostCollection();
    ShowOffsets();
    Pick(KXBoundaryOffsets::kKindList, 255);
    PageEvent(UI_PAGE_NEXT, "KXBoundaryOffsets");
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(Visible(), Page("KXBoundaryOffsets"));
    EXPECT_EQ(Last(0xA0, KXBoundaryOffsets::kInteriorArea), 0);
}

TEST_F(BoundaryPages, FourPressesOfThePositionButtonComeBackToTheStart)
{
    using Position = KXBoundaryOffsets::OffsetPosition;
    const std::vector<Position> pictures124 = {{0, 0}, {1, 0}, {1, 2}, {0, 2}};
    const std::vector<Position> others = {{1, 2}, {1, 0}, {0, 0}, {0, 2}};
    struct Case {
        std::uint32_t picture;
        const std::vector<Position>* steps;
    };
    const Case cases[] = {{0, &others}, {1, &pictures124}, {2, &pictures124}, {3, &others}, {4, &pictures124}};
    ShowOffsets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // Reported: the picture, and the position (0, 2).
        PostSettings(c.picture);
        ASSERT_EQ(Offsets().GetOffsetPosition(), (Position{0, 2}));
        EXPECT_EQ(Last(0xA0, KXBoundaryOffsets::kMachinePictures[c.picture]), 1);
        for (const Position& expected : *c.steps) {
            Release(KXBoundaryOffsets::kPositionButton);
            EXPECT_EQ(Offsets().GetOffsetPosition(), expected);
        }
    }
    // The mark of the position shows alone: (0, 0) after (0, 2) for picture 4.
    Release(KXBoundaryOffsets::kPositionButton);
    EXPECT_EQ(Last(0xA0, KXBoundaryOffsets::kLeftBack), 1);
    for (std::uint16_t other :
         {KXBoundaryOffsets::kRightBack, KXBoundaryOffsets::kLeftFront, KXBoundaryOffsets::kRightFront})
        EXPECT_EQ(Last(0xA0, other), 0);
}

TEST_F(BoundaryPages, ANewListWhileShownRefillsButKeepsTheKindTheOperatorChose)
{
    AddExterior();
    PostCollection();
    ShowOffsets();
    ASSERT_EQ(Offsets().GetKindList().GetSelectedIndex(), 1);
    Pick(KXBoundaryOffsets::kKindList, 0);
    EXPECT_EQ(Last(0xA0, KXBoundaryOffsets::kInteriorArea), 0);

    BR_Boundary* pond = AddInterior("Pond", 20);
    PostCollection();
    EXPECT_EQ(Offsets().GetInteriorList().GetItemCount(), KXBoundaryOffsets::kFixedItems + 1);
    EXPECT_EQ(Offsets().GetInteriorList().GetID(KXBoundaryOffsets::kFixedItems), static_cast<std::uint32_t>(Id(pond)));
    EXPECT_EQ(Offsets().GetKindList().GetSelectedIndex(), 0);

    // A boundary gone from the collection leaves the list.
    rings->collection.GetActiveList().pop_back();
    PostCollection();
    EXPECT_EQ(Offsets().GetInteriorList().GetItemCount(), KXBoundaryOffsets::kFixedItems);
    EXPECT_EQ(Offsets().GetKindList().GetSelectedIndex(), 0);
}

// ---- The run pages' boundary keys ----

class BoundaryKeys : public BoundaryPages {
protected:
    void SetUp() override
    {
        BoundaryPages::SetUp();
        PostCollection();
        ShowOffsets();
        PageEvent(UI_PAGE_NEXT, "KXBoundaryOffsets");
        ASSERT_TRUE(OnMapPage());
        Drain(recording);
    }
    void GPS(bool valid)
    {
        Bytes bytes = Message(0x02030055, 24);
        const std::uint32_t state = valid ? 1 : 0;
        std::memcpy(bytes.data() + 20, &state, 4);
        Post(bytes);
    }
};

TEST_F(BoundaryKeys, RecordNeedsAPositionAndPauseSendsPause)
{
    GPS(false);
    Release(KXBoundaryRecordingHandlers::kRecordKey);
    EXPECT_TRUE(Commands().empty());
    const std::uint16_t notice = Page("NotAvailableWithNoGPS");
    const std::uint16_t leftNotice = Page("LeftNotAvailableWithNoGPS");
    EXPECT_TRUE(Visible() == notice || TheUIPageManager().GetLastLeftRegionHandle() == leftNotice);
    MaskManagerCloseAllPopupsAndWarnings();
    Pump();
    GPS(true);
    Release(KXBoundaryRecordingHandlers::kRecordKey);
    // Pressed and held keys do nothing.
    Route(uisupport_test::ButtonActivation(KXBoundaryRecordingHandlers::kPauseKey, 1));
    Release(KXBoundaryRecordingHandlers::kPauseKey);
    EXPECT_EQ(Numbers(Commands()), (std::vector<std::uint32_t>{11, 11}));
}

TEST_F(BoundaryKeys, EachConfirmationHoldsTheRecordingAndEndsOnTheFieldStepOnlyWhenAccepted)
{
    struct Case {
        std::uint16_t key;
        const char* popup;
        std::uint32_t accepted;
    };
    const Case cases[] = {
        {KXBoundaryRecordingHandlers::kCompleteKey, "CompleteBoundaryPopup", 0},
        {KXBoundaryRecordingHandlers::kCancelKey, "CancelBoundaryPopup", 1},
    };
    const auto requests = [&] {
        std::vector<std::uint32_t> out;
        for (const Command& c : Commands())
            out.push_back(c.Word(24));
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        MaskManagerEndWizard();
        Main().GetMappingCoordinator().ShowRunPage();
        Main().GetBoundaryCoordinator().UpdatePageState(true);
        Pump();
        ASSERT_TRUE(OnMapPage());
        Release(c.key);
        EXPECT_EQ(Visible(), Page(c.popup));
        PageEvent(UI_PAGE_CANCEL, c.popup);
        EXPECT_EQ(requests(), (std::vector<std::uint32_t>{4, 5}));
        EXPECT_TRUE(OnMapPage());

        // A state text still fading must not keep the boundary's page state.
        Main().GetGuidanceCoordinator().GetMessageControl().SetFadePending(true);
        KXMainCoordinator::GetDebugHistory().ResetAndStart();
        Release(c.key);
        PageEvent(UI_PAGE_ACCEPT, c.popup);
        EXPECT_EQ(requests(), (std::vector<std::uint32_t>{4, c.accepted}));
        EXPECT_EQ(Count("KXGuidanceMessageControl set fade pending 0"), 1u);
        EXPECT_EQ(Main().GetPageStateController().GetRequest(0), KXPageStateController::kNoState);
        EXPECT_EQ(Visible(), Page("KXField"));
    }
}

}  // namespace
}  // namespace uiapp_test
