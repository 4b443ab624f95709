#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BSCMessages/BSCMessages.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SetupFixture.hpp"
#include "UIAppFixture.hpp"

using namespace uiapp_test;

namespace {

using Coordinator = KXDiagnosticsCoordinator;

class Diagnostics : public OnTheBoard {
protected:
    Coordinator& Diag() { return Main().GetDiagnosticsCoordinator(); }

    static Bytes SteeringStatus(std::uint32_t subtype, std::uint32_t value)
    {
        Bytes bytes = Message(0x0201001F, 40);
        std::memcpy(bytes.data() + 20, &subtype, 4);
        std::memcpy(bytes.data() + 24, &value, 4);
        return bytes;
    }
    static Bytes MapCoordinates(double latitude, double longitude)
    {
        Bytes bytes = Message(0x02010020, 40);
        std::memcpy(bytes.data() + 24, &latitude, 8);
        std::memcpy(bytes.data() + 32, &longitude, 8);
        return bytes;
    }
    void ChooseFromTheList(std::uint8_t index)
    {
        Route({0x05, std::uint8_t(Coordinator::kPageList), std::uint8_t(Coordinator::kPageList >> 8), 0xFF, index, 0, 0,
               0});
    }
    // Whether the list's item at the index was emptied (Change List Item to
    // the null object).
    static bool ItemRemoved(const std::vector<Bytes>& commands, std::uint8_t index)
    {
        const Bytes removal = {0xB1,
                               std::uint8_t(Coordinator::kPageList),
                               std::uint8_t(Coordinator::kPageList >> 8),
                               index,
                               0xFF,
                               0xFF,
                               0xFF,
                               0xFF};
        return std::find(commands.begin(), commands.end(), removal) != commands.end();
    }
};

// Each subtype's value kept in its field's width; the others are not kept.
TEST_F(Diagnostics, SteeringValuesAreKeptInTheWidthOfTheirField)
{
    Create();
    const struct {
        std::uint32_t subtype, initial;
    } initial[] = {{0, 0}, {1, 0}, {2, 0}, {3, 2}, {6, 0}, {7, 1}, {8, 1}, {9, 0}, {10, 3}, {12, 0}, {13, 0}, {14, 0}};
    for (const auto& c : initial)
        EXPECT_EQ(Diag().GetSteeringValue(c.subtype), c.initial) << c.subtype;

    const struct {
        std::uint32_t subtype, value, kept;
    } cases[] = {
        {0, 300, 44}, {3, 300, 300}, {1, 0x1FF, 0xFF},   {7, 0x12345678, 0x12345678},
        {14, 256, 0}, {8, 0, 0},     {10, 70000, 70000}, {4, 5, 0},
        {11, 9, 0},   {15, 1, 0},    {0xFFFFFFFF, 1, 0},
    };
    for (const auto& c : cases) {
        Offer(SteeringStatus(c.subtype, c.value));
        EXPECT_EQ(Diag().GetSteeringValue(c.subtype), c.kept) << c.subtype;
    }
    // A status too short for its value changes nothing.
    Bytes cut = SteeringStatus(3, 7);
    cut.resize(26);
    Offer(cut);
    EXPECT_EQ(Diag().GetSteeringValue(3), 300u);

    // Each start of the task sets subtype 8 again and keeps the others.
    Create();
    EXPECT_EQ(Diag().GetSteeringValue(8), 1u);
    EXPECT_EQ(Diag().GetSteeringValue(3), 300u);
}

// The steering status (subtype 10) decides the run page's soft keys and the
// left map's icons; the other subtypes leave both alone.
TEST_F(Diagnostics, TheSteeringStatusRefreshesTheRunPagesKeysAndTheMapsIcons)
{
    Create();
    const auto indicators = [&] { return Main().GetMappingCoordinator().GetLeftMapMask().GetIndicatorUpdates(); };
    const auto softKeysSent = [&] {
        return std::count_if(sent.begin(), sent.end(), [](const Bytes& c) {
            return c.size() >= 4 && c[0] == 0xAE && c[2] == std::uint8_t(4103) && c[3] == std::uint8_t(4103 >> 8);
        });
    };
    const std::uint32_t before = indicators();
    sent.clear();
    Offer(SteeringStatus(9, 1));
    EXPECT_EQ(indicators(), before);
    EXPECT_EQ(softKeysSent(), 0);
    Offer(SteeringStatus(10, 2));
    EXPECT_EQ(indicators(), before + 1);
    EXPECT_EQ(softKeysSent(), 1);
}

TEST_F(Diagnostics, TheRecordingSourcesStatusBitsReadAsFiveFlags)
{
    Create();
    const struct {
        std::uint32_t bits;
        std::array<int, 5> flags;
    } cases[] = {
        {0x00, {1, 0, 1, 1, 1}}, {0x20, {0, 0, 1, 1, 1}}, {0x10, {1, 1, 1, 1, 1}}, {0x01, {1, 0, 0, 1, 1}},
        {0x04, {1, 0, 1, 0, 1}}, {0x02, {1, 0, 1, 1, 0}}, {0x37, {0, 1, 0, 0, 0}}, {0xFFFFFFC8, {1, 0, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        Offer(Message(
            0x0201003D, 24,
            {std::uint8_t(c.bits), std::uint8_t(c.bits >> 8), std::uint8_t(c.bits >> 16), std::uint8_t(c.bits >> 24)}));
        const Coordinator::RecordingStatus& s = Diag().GetRecordingStatus();
        EXPECT_EQ((std::array<int, 5>{s.flag1, s.flag2, s.flag3, s.flag4, s.flag5}), c.flags) << c.bits;
    }
}

// The map coordinates' reference is kept and every report of it runs the
// coverage accuracy check, even one with the values kept already.
TEST_F(Diagnostics, EveryCoverageReferenceRunsTheCoverageAccuracyCheck)
{
    KXMainCoordinator& main = Create();
    KXGeneralCoordinator& general = main.GetGeneralCoordinator();
    Offer(MapCoordinates(52.25, -7.5));
    EXPECT_EQ(Diag().GetCoverageReference().latitude, 52.25);
    EXPECT_EQ(Diag().GetCoverageReference().longitude, -7.5);
    // No position yet: the check waits for it.
    EXPECT_EQ(general.GetPendingAccuracyChecks(), KXGeneralCoordinator::kCoverageCheck);

    // 64 m per degree: 50292 degrees and more away is a loss.
    SetGuidanceLine(10.0, 10.0);
    main.GetGPSDataModel().SetFirstReceiverPosition({true, 10.0, 10.0, 64.0, 64.0});
    Pump();
    for (int report = 0; report < 2; ++report) {
        SCOPED_TRACE(report);
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
        ASSERT_NE(Visible(), Page("CoverageAccuracyLoss"));
        Offer(MapCoordinates(10.0 + 50293.0, 10.0));
        EXPECT_EQ(Visible(), Page("CoverageAccuracyLoss"));
    }
    // Back within reach: the popup closes.
    Offer(MapCoordinates(10.5, 10.0));
    EXPECT_NE(Visible(), Page("CoverageAccuracyLoss"));
}

// The section control task's record as its own writer makes it; the
// record read through the dispatch. A count byte may say more than the 64
// status values a slot holds: 64 are read and nothing past the record.
TEST_F(Diagnostics, TheSectionControlRecordIsReadWithItsCountsClampedTo64)
{
    Create();
    const BSCDiagnosticsRecord& kept = Diag().GetSectionControlRecord();
    EXPECT_EQ(kept.taskState, 9u);
    EXPECT_EQ(kept.valid, 0);
    double feet = -1.0;
    ASSERT_EQ(kept.distance.GetBaseNumber().GetValueInUnit(&feet, "ft"), 0u);
    EXPECT_EQ(feet, 0.0);
    EXPECT_NE(kept.distance.GetVariableRepresentation(), nullptr);

    BSCDiagnosticsRecord record;
    record.valid = 1;
    record.slots[0] = {3, 7, 64, 1, 0};
    record.slots[1] = {4, 2, 64, 1, 0};
    record.boundaryCount = 2;
    record.distance.SetValueWithUnitId(78, "in", 1234.5);
    record.taskState = 7;
    record.coveredPercent = 42;
    for (std::size_t i = 0; i < BSC_MAX_SECTIONS; ++i) {
        record.status[0][i] = std::uint8_t(i + 1);
        record.status[1][i] = std::uint8_t(200 - i);
    }
    std::array<std::uint8_t, BSC_DIAGNOSTICS_MESSAGE_SIZE> message;
    ASSERT_EQ(BSCBuildDiagnosticsMessage(record, message), SC_SUCCESS);
    // Both slots' count bytes, after the valid byte and four bytes of each slot.
    constexpr std::size_t kCounts[] = {20 + 1 + 4, 20 + 1 + 5 + 4};
    for (std::size_t at : kCounts) {
        ASSERT_EQ(message[at], 64);
        message[at] = 255;
    }
    Offer(Bytes(message.begin(), message.end()));
    EXPECT_EQ(kept.valid, 1);
    EXPECT_EQ(kept.slots[0].sectionCount, 255);
    EXPECT_EQ(kept.slots[1].equipmentType, 4);
    EXPECT_EQ(kept.boundaryCount, 2);
    double inches = 0.0;
    ASSERT_EQ(kept.distance.GetBaseNumber().GetValueInUnit(&inches, "in"), 0u);
    EXPECT_NEAR(inches, 1234.5, 1e-9);
    EXPECT_EQ(kept.taskState, 7u);
    EXPECT_EQ(kept.coveredPercent, 42);
    EXPECT_EQ(kept.status, record.status);

    // A record cut short is not read: the last one stays.
    Bytes cut(message.begin(), message.begin() + 120);
    std::memset(cut.data() + 20, 0, 100);
    Offer(cut);
    EXPECT_EQ(kept.taskState, 7u);
    EXPECT_EQ(kept.status, record.status);
}

TEST_F(Diagnostics, MessagesOfOtherTypesAreLoggedAndLeftAlone)
{
    Create();
    for (std::uint32_t type : {0x02010021u, 0x02020008u}) {
        const Bytes bytes = Message(type, 40);
        EXPECT_EQ(Diag().ProcessMessage(IPCMessage(bytes.data(), bytes.size())), 0);
    }
    EXPECT_EQ(Count("KXDiagnosticsCoordinator::ProcessMessage ERROR!"), 2u);
}

// The list leads to the page of its index's type; index 5's type is none of
// the ten, so the page shown stays (and the current page is none); an index
// beyond the types is ignored.
TEST_F(Diagnostics, OnTheAdvancedModelTheListChoosesThePageAndIndexFiveShowsNothing)
{
    MakeAdvanced();
    Create();
    EXPECT_FALSE(ItemRemoved(created, 5));
    EXPECT_FALSE(ItemRemoved(created, 8));
    EXPECT_EQ(Diag().GetPageTypes(), (std::vector<std::uint32_t>{0, 3, 4, 5, 6, 10, 8, 7}));

    const struct {
        std::uint8_t index;
        const char* shown;
        std::uint32_t current;
    } cases[] = {
        {2, "KXHelmsureDiagnostics", 4},      {5, "KXHelmsureDiagnostics", 10}, {6, "KXSystemConfigDiagnostics1", 8},
        {8, "KXSystemConfigDiagnostics1", 8}, {0, "KXGPSDiagnostics1", 0},      {1, "KXRecordingDiagnostics", 3},
        {3, "KXSwathControlDiagnostics", 5},  {4, "KXQJUDiagnostics", 6},       {7, "KXCompQJDiagnostics", 7},
        {200, "KXCompQJDiagnostics", 7},
    };
    for (const auto& c : cases) {
        ChooseFromTheList(c.index);
        EXPECT_EQ(Visible(), Page(c.shown)) << int(c.index);
        EXPECT_EQ(Diag().GetCurrentPage(), c.current) << int(c.index);
    }
}

TEST_F(Diagnostics, OnTheBasicModelItemsFiveAndEightAreRemovedFromTheList)
{
    ASSERT_FALSE(MfgInfoIsAdvancedPersonality());
    Create();
    EXPECT_TRUE(ItemRemoved(created, 5));
    EXPECT_TRUE(ItemRemoved(created, 8));
    for (std::uint8_t index = 0; index < 10; ++index) {
        if (index != 5 && index != 8) {
            EXPECT_FALSE(ItemRemoved(created, index)) << int(index);
        }
    }
}

// The main page's diagnostics button shows the page seen last, whichever
// way it was reached; the pages the list does not lead to are reached by
// name and are then the page shown again.
TEST_F(Diagnostics, TheCurrentPageIsThePageShownLast)
{
    Create();
    Diag().ShowCurrentPage();
    Pump();
    EXPECT_EQ(Visible(), Page("KXGPSDiagnostics1"));
    for (const char* name : {"KXGPSDiagnostics3", "KXSystemConfigDiagnostics2", "KXGPSDiagnostics2"}) {
        MaskManagerShowPage(name);
        Pump();
        MaskManagerShowPage("KXCormiraMain");
        Pump();
        Diag().ShowCurrentPage();
        Pump();
        EXPECT_EQ(Visible(), Page(name));
    }
    EXPECT_EQ(Diag().GetCurrentPage(), 1u);
    // A type outside the ten shows nothing.
    Diag().SetCurrentPage(10);
    Diag().ShowCurrentPage();
    Pump();
    EXPECT_EQ(Visible(), Page("KXGPSDiagnostics2"));
}

// What the system configuration pages show comes from the setup in force:
// nothing while nothing is selected, then each selection's name, and the
// connection type only with a machine chosen.
class DiagnosticsOfTheSetup : public SetupApp {};

TEST_F(DiagnosticsOfTheSetup, TheSystemConfigurationShowsTheSelectionsInForce)
{
    KXDiagnosticsCoordinator& diagnostics = Main().GetDiagnosticsCoordinator();
    std::string text = "kept";
    DefinedTypeValue connection;
    EXPECT_FALSE(diagnostics.GetSelectedMachineTypeName(text));
    EXPECT_FALSE(diagnostics.GetSelectedMachineName(text));
    EXPECT_FALSE(diagnostics.GetMachineConnectionType(connection));
    EXPECT_FALSE(diagnostics.GetSelectedImplementTypeName(text));
    EXPECT_FALSE(diagnostics.GetSelectedImplementName(text));
    EXPECT_EQ(text, "kept");

    const BDC_ERID tractor = MachineType("Row crop tractor", 1);
    BDC_ERID sprayer;
    {
        BDC_SetupRootLock lock(root);
        ASSERT_EQ(root->NewImplementType("Trailed sprayer", sprayer, tractor), 0u);
    }
    WriteCurrent([&](CSDRDataObjectWriter& w) {
        w.SetMachineTypeERID(tractor);
        w.SetImplementTypeERID(sprayer, 1);
        w.SetConnectionType(CSDRMakeDefined(1009, 5148));
    });
    ASSERT_TRUE(diagnostics.GetSelectedMachineTypeName(text));
    EXPECT_EQ(text, "Row crop tractor");
    ASSERT_TRUE(diagnostics.GetSelectedImplementTypeName(text));
    EXPECT_EQ(text, "Trailed sprayer");
    EXPECT_FALSE(diagnostics.GetMachineConnectionType(connection)) << "no machine chosen";

    WriteCurrent([&](CSDRDataObjectWriter& w) { w.SetMachineNameERID(BDC_ERID::FromWords(1, 2, 3, 4)); });
    ASSERT_TRUE(diagnostics.GetMachineConnectionType(connection));
    EXPECT_EQ(connection, CSDRMakeDefined(1009, 5148));
}

}  // namespace
