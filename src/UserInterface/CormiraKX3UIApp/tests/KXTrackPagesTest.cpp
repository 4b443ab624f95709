/*
 * Drives the guidance track pages through the whole application: reports go in as if from the
 * business logic, operator input goes in as terminal messages, and the checks look at the pages
 * and at two outlets. One outlet is sent, the list of commands to the terminal; the other is the
 * queue GdBusinessLogicQ. Report builds the incoming messages and Post hands them to the main
 * coordinator, while ToBusinessLogic empties the queue and LastString, LastNumber and Enabled
 * search sent for the newest command to an object. Most tests walk a table of cases through one
 * running application, so state, popups and queued messages carry over from case to case unless
 * the loop resets them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "FieldTestSupport.hpp"
#include "UIAppFixture.hpp"
#include "UISupport/UINumberField.hpp"
#include "UISupport/UINumericField.hpp"

using namespace uiapp_test;
using uisupport_test::ButtonActivation;
using uisupport_test::NumberChange;
using uisupport_test::StringChange;

namespace {

// A message's type stands in its first four bytes and its event at byte 20. kUpdate is shared by
// several reports that differ in their event, such as 1 for the mode and 13 for the Helmsure
// state; the others each go with one track mode.
constexpr std::uint32_t kUpdate = 0x02030008;
constexpr std::uint32_t kOff = 0x02030009;
constexpr std::uint32_t kStraight = 0x0203000B;
constexpr std::uint32_t kCircle = 0x0203000C;
constexpr std::uint32_t kABCurve = 0x0203000D;
constexpr std::uint32_t kAdaptive = 0x0203000E;
// An event, not a type: together with the type of a straight, circle, AB curve or adaptive record
// it brings that record's details.
constexpr std::uint32_t kTrackDetails = 150;

// Comes up both when a typed coordinate is refused and when a page is accepted with a blank one,
// and stays in front until it is closed.
const char* const kProblem = "ABLineDefinitionProblemAlarm2";

// A report of the business logic: zeros but for what is put.
struct Report {
    // The event takes bytes 20 to 23, so length must be at least 24, which is just what the kOff
    // report has.
    Report(std::uint32_t type, std::uint32_t length, std::uint32_t event) : bytes(Message(type, length))
    {
        Put(20, event);
    }
    // Writes as many bytes as the argument's type has, so the literal decides the field's width:
    // 87.5f fills four bytes, 3000.0 eight, and integers name their type in the call. The caller
    // keeps at plus that size within the length, as 88 + 8 = 96 in the straight record. Returning
    // the report lets a whole record be built in one expression.
    template <class T>
    Report& Put(std::size_t at, T value)
    {
        std::memcpy(bytes.data() + at, &value, sizeof value);
        return *this;
    }
    Bytes bytes;
};

// One message taken off the queue, with type and event copied out so that a test need only look up
// its payload, which the checks read from byte 32 on.
struct ToLogic {
    std::uint32_t type;
    std::uint32_t event;
    Bytes bytes;
};

class TrackPages : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
        // Emptied before Create of anything already queued and after it of what the start itself
        // sent, so the first ToBusinessLogic of a test holds nothing but the test's own messages.
        businessLogic = NamedQueue("GdBusinessLogicQ");
        Drain(businessLogic);
        Create();
        Drain(businessLogic);
    }
    KXGuidanceCoordinator& Guidance() { return Main().GetGuidanceCoordinator(); }
    KXGuidanceDataModel& Model() { return Guidance().GetGuidanceDataModel(); }
    KXGuidanceTrackSelection& Selection() { return Guidance().GetTrackSelectionPage(); }
    void Post(const Report& report)
    {
        // The report goes directly to the coordinator instead of through a queue; the pump after
        // it lets a test check the result on its next line.
        Main().ProcessMessage(IPCMessage(report.bytes.data(), report.bytes.size()));
        Pump();
    }
    // The mode comes in as a 32-bit integer at byte 24, but goes out, when the operator picks one,
    // as a double at byte 32.
    void SetMode(std::int32_t mode) { Post(Report(kUpdate, 40, 1).Put<std::int32_t>(24, mode)); }
    // The tables use 4 for engaged steering, which locks the track pages, and 0 for steering that
    // is not engaged.
    void SetHelmsureState(std::uint8_t state) { Post(Report(kUpdate, 40, 13).Put<std::uint8_t>(32, state)); }
    // A straight track's details: points A and B, the heading.
    void PostStraight(double aLat, double aLon, double bLat, double bLon, float heading = 0.0f)
    {
        // The coordinates are doubles, the heading a float in degrees. Spacing and distance, at 72
        // and 88, stay zero here.
        Post(Report(kStraight, 96, kTrackDetails)
                 .Put(32, aLat)
                 .Put(40, aLon)
                 .Put(48, bLat)
                 .Put(56, bLon)
                 .Put(64, heading));
    }
    void Show(const std::string& popup)
    {
        MaskManagerShowPopup(popup);
        Pump();
    }
    void Type(std::uint16_t id, const std::string& text) { Route(StringChange(id, text)); }
    std::vector<ToLogic> ToBusinessLogic()
    {
        // Taking the messages empties the queue, so a second call gives only what was sent in
        // between. Their order is kept, and tests rely on it when they look at the first message
        // for the answer itself. The local sent hides the fixture's list of terminal commands.
        std::vector<ToLogic> out;
        for (const Bytes& m : Drain(businessLogic)) {
            ToLogic sent{0, 0, m};
            std::memcpy(&sent.type, m.data(), 4);
            std::memcpy(&sent.event, m.data() + 20, 4);
            out.push_back(sent);
        }
        return out;
    }
    // The last text, value or enabled state the terminal was given for the
    // object; "?" and -1 when none was.
    std::string LastString(std::uint16_t id)
    {
        // Goes through all commands and lets the last match win. The list is not cleared between
        // cases, so an object that got nothing new still answers with its earlier text. The length
        // is in bytes 3 and 4, low byte first: for five characters these are 5 and 0, and the text
        // is bytes 5 to 9.
        Pump();
        std::string text = "?";
        for (const Bytes& c : sent)
            if (c.size() >= 5 && c[0] == 0xB3 && Addresses(c, id))
                text.assign(c.begin() + 5, c.begin() + 5 + (c[3] | c[4] << 8));
        return text;
    }
    std::int64_t LastNumber(std::uint16_t id)
    {
        // Bytes 4 to 7 hold the value, low byte first: 0xAE, 0x1B, 0, 0 is 7086. Four bytes give 0
        // to 4294967295, so in 64 bits the -1 for "nothing sent" cannot be mistaken for a value.
        Pump();
        std::int64_t value = -1;
        for (const Bytes& c : sent)
            if (c.size() == 8 && c[0] == 0xA8 && Addresses(c, id))
                value =
                    std::int64_t(c[4]) | std::int64_t(c[5]) << 8 | std::int64_t(c[6]) << 16 | std::int64_t(c[7]) << 24;
        return value;
    }
    int Enabled(std::uint16_t id)
    {
        // As -1 differs from 0, a check for a disabled object fails if the terminal was told
        // nothing about it.
        Pump();
        int enabled = -1;
        for (const Bytes& c : sent)
            if (c.size() >= 4 && c[0] == 0xA1 && Addresses(c, id))
                enabled = c[3];
        return enabled;
    }

    std::uint32_t businessLogic = 0;
};

// The two differ from the first byte on; the bytes not listed are zero.
const std::uint8_t kIdA[16] = {0xA1, 1, 2, 3};
const std::uint8_t kIdB[16] = {0xB2, 4, 5, 6};

// Track selection

TEST_F(TrackPages, TheSelectionPagesDispositionFollowsTheLockAndWhetherATrackIsChosen)
{
    // The null object ID of ISO 11783-6: a pointer set to it shows nothing. It is a value the
    // terminal was really sent, unlike the -1 of LastNumber.
    constexpr std::int64_t kNone = 0xFFFF;
    struct Case {
        const char* what;
        std::int32_t mode;
        std::uint8_t helmsure;
        bool curveRecording;
        std::int32_t trackIndex;
        // Pointers 2386 (edit) and 2383, and the lists' enabled states.
        std::int64_t edit, second;
        int modeList, trackList;
    };
    // Straight lines need a chosen track: at index 0 both pointers get the null object, at index 2
    // they get 7086 and 2176. Off and adaptive curves take no track from the list, so it is
    // disabled and index 0 holds nothing up. The last two rows are the lock: both lists are
    // disabled and the edit goes, although a track is chosen.
    const Case cases[] = {
        {"straight, leading entry: incomplete", 2, 0, false, 0, kNone, kNone, 1, 1},
        {"straight, a track", 2, 0, false, 2, 7086, 2176, 1, 1},
        {"off: complete without a track", 0, 0, false, 0, kNone, 2176, 1, 0},
        {"adaptive curves", 3, 0, false, 0, 7086, 2176, 1, 0},
        {"steering engaged", 2, 4, false, 2, kNone, 2176, 0, 0},
        {"curve recording", 4, 0, true, 2, kNone, 2176, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new coordinator for each case keeps the mode and the lock of the one before from
        // deciding the next. The commands in sent remain, which is harmless because the newest
        // counts.
        KXMainCoordinator::Delete();
        Pump();
        Create();
        SetMode(c.mode);
        SetHelmsureState(c.helmsure);
        Guidance().SetCurveRecordingActive(c.curveRecording);
        Selection().GetTrackList().SetItems({BDC_NameIDPair("Line", BDC_ERID(kIdA))});
        // Two entries stand ahead of the tracks, so with a single pair index 2 is "Line" and index
        // 0 is no track.
        Selection().GetTrackList().SetSelectedIndex(c.trackIndex);
        // The items, the index and the recording flag are set on the objects directly, not by
        // operator input, so the page is asked to refresh before its output is read.
        Selection().RequestRefresh(true);
        EXPECT_EQ(LastNumber(2386), c.edit);
        EXPECT_EQ(LastNumber(2383), c.second);
        EXPECT_EQ(Enabled(1925), c.modeList);
        EXPECT_EQ(Enabled(2120), c.trackList);
        // The help page hangs on the same lock as the mode list, hence the shared column.
        EXPECT_EQ(Selection().GetHelpPageName(),
                  c.modeList == 0 ? "KXPageDisabledRecordingAndHelmsureHelp" : "KXGuidanceTrackSelectionHelp");
    }
    // The straight track's picture.
    EXPECT_EQ(LastNumber(1470), 1895);
}

// The wizard gets a second page so that leaving the first is visible. The same Next event is sent
// twice, and only the list's index, 0 and then 2, differs between them.
TEST_F(TrackPages, NextLeavesTheSelectionPageOnlyOnceATrackIsChosen)
{
    SetMode(2);
    Selection().GetTrackList().SetItems({BDC_NameIDPair("Line", BDC_ERID(kIdA))});
    Selection().GetTrackList().SetSelectedIndex(0);
    MaskManagerClearWizardPages();
    MaskManagerAddWizardPage("KXGuidanceTrackSelection");
    MaskManagerAddWizardPage("KXDocumentation");
    MaskManagerStartWizard();
    Pump();
    ASSERT_EQ(Visible(), Page("KXGuidanceTrackSelection"));
    PageEvent(UI_PAGE_NEXT, "KXGuidanceTrackSelection");
    EXPECT_EQ(Visible(), Page("KXGuidanceTrackSelection"));
    Selection().GetTrackList().SetSelectedIndex(2);
    PageEvent(UI_PAGE_NEXT, "KXGuidanceTrackSelection");
    EXPECT_EQ(Visible(), Page("KXDocumentation"));
    // Under the wizard's next step the map page is shown.
    MaskManagerEndWizard();
    Pump();
    EXPECT_EQ(Visible(), Main().GetMappingCoordinator().CurrentMapPage().GetPageHandle());
}

TEST_F(TrackPages, EachDeleteOffersThePopupOfItsRowAndOfTheLock)
{
    struct Case {
        // The row of the mode list, which is not the mode's number: row 1 is mode 2, straight
        // lines, row 2 is mode 4, AB curves, and row 5 is mode 1.
        std::int32_t row;
        bool engaged;
        std::int32_t trackIndex;
        const char* popup;
    };
    // The row is decided first: 0 and 5 give the same popup whether engaged or not. In the other
    // rows engaged steering comes next, and only then the track. Row 3 offers to clear the curve
    // data even at index 0, where row 1 says that there is no track to delete.
    const Case cases[] = {
        {1, false, 0, "CannotDeleteTrackPopup"},    {1, false, 2, "KXDeleteTrack"},
        {1, true, 2, "DeleteTrackDisabledQJPopup"}, {2, true, 2, "DeleteTrackDisabledQJPopup"},
        {4, true, 2, "DeleteTrackDisabledQJPopup"}, {4, false, 2, "KXDeleteTrack"},
        {3, false, 0, "KXClearAdaptiveCurveData"},  {3, true, 0, "DeleteTrackDisabledQJPopup"},
        {0, false, 2, "DeleteTrackDisabledPopup"},  {0, true, 2, "DeleteTrackDisabledPopup"},
        {5, false, 2, "DeleteTrackDisabledPopup"},  {5, true, 2, "DeleteTrackDisabledPopup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " engaged " << c.engaged << " track " << c.trackIndex);
        SetHelmsureState(c.engaged ? 4 : 0);
        ChooseTrack(Selection(), c.row, BDC_NameIDPair("Line", BDC_ERID(kIdA)), c.trackIndex);
        // Several neighbouring cases expect the same popup, so one left open would let the next
        // case pass without its key doing anything.
        MaskManagerCloseAllPopupsAndWarnings();
        Release(2398);
        EXPECT_EQ(Visible(), Page(c.popup));
    }
    // Covers all the cases at once: offering a popup sends nothing, whatever the row or lock.
    EXPECT_TRUE(ToBusinessLogic().empty());
}

// Names are matched without regard to case or outer spaces. " BRAVO " finds "Bravo", so event 149
// goes out with the list's own spelling and kIdB, just as if it had been picked. An unknown name
// goes out with event 146, and there the mode row decides the message type. Repeating the current
// track sends nothing.
TEST_F(TrackPages, ATypedNameIsAddedWithItsRowsTypeOrReselectsTheTrackItRepeats)
{
    SetMode(2);
    Model().SetSelectedTrack(BDC_NameIDPair("Alpha", BDC_ERID(kIdA)));
    KXBDCListField& list = Selection().GetTrackList();
    const std::uint16_t entry = list.GetStringInputField().GetObjectId();
    struct Case {
        const char* what;
        std::int32_t row;
        const char* typed;
        std::uint32_t type;
        std::uint32_t event;  // 0: nothing goes
        const char* name;
        const std::uint8_t* id;
    };
    const Case cases[] = {
        {"the current track again", 1, "alpha", 0, 0, nullptr, nullptr},
        {"another track's name", 1, " BRAVO ", kStraight, 149, "Bravo", kIdB},
        {"a new name, straight", 1, "Headland", kStraight, 146, "Headland", nullptr},
        {"a new name, AB curves", 2, "Headland", kABCurve, 146, "Headland", nullptr},
        {"a new name, circle", 4, "Pivot 2", kCircle, 146, "Pivot 2", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Selection().GetModeList().SetSelectedIndex(c.row);
        // The items are set anew because an accepted name stays in the list: "Headland" is typed
        // in two cases, and the second has to find it unknown again.
        list.SetItems({BDC_NameIDPair("Alpha", BDC_ERID(kIdA)), BDC_NameIDPair("Bravo", BDC_ERID(kIdB))});
        // Index 2 is Alpha, the current track, and it is where the list must stand again after the
        // name that changes nothing.
        list.SetSelectedIndex(2);
        MaskManagerCloseAllPopupsAndWarnings();
        // Index 1 is not a track; choosing it sends nothing by itself, and the name is typed after
        // it.
        Route(NumberChange(2120, 1));
        Type(entry, c.typed);
        const std::vector<ToLogic> sent = ToBusinessLogic();
        if (c.event == 0) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(list.GetSelectedIndex(), 2);
            continue;
        }
        ASSERT_GE(sent.size(), 1u);
        // A new name also brings the run page in front, which asks for its
        // own reports; only the first message is the name's.
        for (std::size_t i = 1; i < sent.size(); ++i)
            EXPECT_NE(sent[i].event, c.event) << "type " << std::hex << sent[i].type;
        EXPECT_EQ(sent[0].type, c.type);
        EXPECT_EQ(sent[0].event, c.event);
        // The id fills bytes 32 to 47, so the name begins at 48; it is read up to its zero byte.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].bytes.data() + 48)), c.name);
        const std::uint8_t zero[16] = {};
        EXPECT_EQ(std::memcmp(sent[0].bytes.data() + 32, c.id != nullptr ? c.id : zero, 16), 0);
    }
    // The added name stands in the list without a pair until it is filled again.
    std::string typed;
    EXPECT_TRUE(list.GetItemText(list.GetSelectedIndex(), typed));
    EXPECT_EQ(typed, "Pivot 2");
    EXPECT_TRUE(list.GetSelectedERID().IsUndefined());
    EXPECT_EQ(list.GetPairCount(), list.GetItemCount() - 1);
}

// The guidance line's step as the quick change opens it: a new line's name
// typed and accepted leads on to the run page, where the line is defined,
// never to the main page; a name the list refuses keeps the step in front.
TEST_F(TrackPages, ATypedNameLeadsToTheRunPageOrKeepsTheStep)
{
    SetMode(2);
    Model().SetSelectedTrack(BDC_NameIDPair("Alpha", BDC_ERID(kIdA)));
    KXBDCListField& list = Selection().GetTrackList();
    const std::uint16_t entry = list.GetStringInputField().GetObjectId();
    struct Case {
        const char* typed;
        bool runPage;  // else the step stays
    };
    for (const Case& c : {Case{"north", true}, Case{"alpha", false}}) {
        SCOPED_TRACE(c.typed);
        MaskManagerCloseAllPopupsAndWarnings();
        // The first case ends with the run page in front. Ending its wizard and building a new one
        // brings the step back for the second.
        MaskManagerEndWizard();
        Selection().GetModeList().SetSelectedIndex(1);
        list.SetItems({BDC_NameIDPair("Alpha", BDC_ERID(kIdA))});
        // The add entry is selected directly, as the step has to be waiting for a name when the
        // text arrives.
        list.SetSelectedIndex(KXGuidanceTrackSelection::kAddEntry);
        MaskManagerClearWizardPages();
        MaskManagerAddWizardPage("KXGuidanceTrackSelection");
        MaskManagerStartWizard();
        Pump();
        ASSERT_EQ(Visible(), Page("KXGuidanceTrackSelection"));
        Type(entry, c.typed);
        Pump();
        // The list's notice of a name it holds already goes first.
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
        EXPECT_NE(Visible(), Page("KXCormiraMain"));
        EXPECT_EQ(Visible(), c.runPage ? Main().GetMappingCoordinator().CurrentMapPage().GetPageHandle()
                                       : Page("KXGuidanceTrackSelection"));
        Drain(businessLogic);
    }
}

TEST_F(TrackPages, ChoosingAModeOrTrackSendsOnlyAChange)
{
    SetMode(2);
    Model().SetSelectedTrack(BDC_NameIDPair("Alpha", BDC_ERID(kIdA)));
    Selection().GetTrackList().SetItems(
        {BDC_NameIDPair("Alpha", BDC_ERID(kIdA)), BDC_NameIDPair("Bravo", BDC_ERID(kIdB))});
    // None of these is a change: row 1 is the current mode 2, index 2 is the current track Alpha,
    // and index 1 is no track.
    Route(NumberChange(1925, 1));
    Route(NumberChange(2120, 2));
    Route(NumberChange(2120, 1));
    EXPECT_TRUE(ToBusinessLogic().empty());
    // Index 3 is the second pair, Bravo, after the two leading entries and Alpha.
    Route(NumberChange(2120, 3));
    std::vector<ToLogic> sent = ToBusinessLogic();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].event, 149u);
    EXPECT_EQ(std::memcmp(sent[0].bytes.data() + 32, kIdB, 16), 0);
    // Each row differs from the one chosen before it, so each must send exactly one message. The
    // modes are small whole numbers, which a double holds exactly, so plain equality will do.
    for (const auto& [row, mode] : {std::pair{2, 4.0}, std::pair{5, 1.0}, std::pair{0, 0.0}}) {
        Route(NumberChange(1925, std::uint32_t(row)));
        sent = ToBusinessLogic();
        ASSERT_EQ(sent.size(), 1u) << row;
        double value = -1.0;
        std::memcpy(&value, sent[0].bytes.data() + 32, 8);
        EXPECT_EQ(sent[0].type, kUpdate);
        EXPECT_EQ(sent[0].event, 1u);
        EXPECT_EQ(value, mode);
    }
}

TEST_F(TrackPages, TrackDetailsShowTheRecordOfTheMode)
{
    // Zero is a real heading, checked in the last case, so "not shown" needs a value outside the
    // numbers. It is found with isnan, since NaN compares unequal even to itself.
    constexpr double kNotShown = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::int32_t mode;
        Report record;
        const char* latitude;
        const char* longitude;
        std::uint32_t spacingRepresentation;
        double spacing;
        // A negative number means the mode shows none and skips the check; 0 in the last case is
        // checked.
        std::int64_t curveNumber;
        double heading;  // degrees, where the mode shows one
        double distance;
    };
    // Fields sit at different places in each record: the spacing is at 72 for a straight track, 48
    // for a circle and 56 for the curves, the distance at 88 for a straight track and at 72
    // otherwise. Coordinates print with eight decimals, so 52.1234567 ends in a zero. Off stands
    // last to show that the values of the modes before it are replaced by zeros.
    const Case cases[] = {
        {"straight", 2,
         Report(kStraight, 96, kTrackDetails)
             .Put(32, 52.1234567)
             .Put(40, -1.5)
             .Put(64, 87.5f)
             .Put(72, 3000.0)
             .Put(88, 1250.0),
         "52.12345670", "-1.50000000", 2, 3000.0, -1, 87.5, 1250.0},
        {"circle", 5, Report(kCircle, 80, kTrackDetails).Put(32, -33.75).Put(40, 151.0).Put(48, 4500.0).Put(72, 80.0),
         "-33.75000000", "151.00000000", 140, 4500.0, -1, kNotShown, 80.0},
        {"AB curves", 4,
         Report(kABCurve, 80, kTrackDetails)
             .Put(32, 40.5)
             .Put(40, -98.25)
             .Put<std::int32_t>(48, 7)
             .Put(56, 6000.0)
             .Put(72, 2500.0),
         "40.50000000", "-98.25000000", 140, 6000.0, 7, kNotShown, 2500.0},
        {"adaptive curves", 3,
         Report(kAdaptive, 80, kTrackDetails).Put(32, 1.0).Put(40, 2.0).Put(56, 9000.0).Put(72, 1750.0), "1.00000000",
         "2.00000000", 140, 9000.0, -1, kNotShown, 1750.0},
        {"off", 0, Report(kOff, 24, 0), "0.00000000", "0.00000000", 2, 0.0, 0, 0.0, 0.0},
    };
    // What a field of that representation and unit draws for the value.
    const auto drawn = [](std::uint16_t id, std::uint16_t unit, std::uint32_t representation, const char* units,
                          double value) {
        // A second field on the same object ID puts its number into sent just as the page's field
        // does. The expected number therefore comes from the field class and its unit handling,
        // not from constants in the table.
        UINumberField probe(id, unit);
        probe.SetValue(representation, units, value);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetMode(c.mode);
        Post(c.record);
        Selection().ShowTrackDetails();
        EXPECT_EQ(LastString(2136), c.latitude);
        EXPECT_EQ(LastString(2139), c.longitude);
        if (c.curveNumber >= 0) {
            EXPECT_EQ(LastNumber(2161), c.curveNumber);
        }
        // The page's number has to be read before the probe draws: both write to the same object,
        // and LastNumber returns the newest, so afterwards the probe would be compared with
        // itself.
        const std::int64_t spacing = LastNumber(2131);
        drawn(2131, 2350, c.spacingRepresentation, "mm", c.spacing);
        EXPECT_EQ(LastNumber(2131), spacing);
        const std::int64_t distance = LastNumber(2130);
        drawn(2130, 2365, 78, "mm", c.distance);
        EXPECT_EQ(LastNumber(2130), distance);
        if (!std::isnan(c.heading)) {
            const std::int64_t heading = LastNumber(2141);
            drawn(2141, 2274, 3, "arcdeg", c.heading);
            EXPECT_EQ(LastNumber(2141), heading);
        }
    }
}

// Coordinate entry

TEST_F(TrackPages, ATypedCoordinateOutsideItsRangeOrNotANumberBringsBackTheLastOne)
{
    // Opened once for all cases, since each refused entry must bring back what an earlier case
    // left in that input.
    Show("KXEnterALatitudeAndLongitude");
    struct Case {
        std::uint16_t input;
        const char* typed;
        const char* shown;
        bool problem;
    };
    // The order matters: 90.0000001 brings back the 45.5 before it, and -90.5 the -90. The limits
    // themselves, -90 and 180, are accepted. Reading stops at the first character that is not part
    // of the number, so "12.25 N" gives 12.25 and "7,5" gives 7. 1e400 is too large for a double
    // and is refused.
    const Case cases[] = {
        {2214, "45.5", "45.50000000", false},  {2214, "90.0000001", "45.50000000", true},
        {2214, "nan", "45.50000000", true},    {2214, "1e400", "45.50000000", true},
        {2214, "-inf", "45.50000000", true},   {2214, "-90", "-90.00000000", false},
        {2214, "-90.5", "-90.00000000", true}, {2214, "12.25 N", "12.25000000", false},
        {2222, "180", "180.00000000", false},  {2222, "-180.01", "180.00000000", true},
        {2222, "7,5", "7.00000000", false},    {2222, "1e400", "7.00000000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A warning still open from a refused entry would count against the next case, which may
        // expect none.
        MaskManagerCloseWarning(kProblem);
        Pump();
        Type(c.input, c.typed);
        EXPECT_EQ(LastString(c.input), c.shown);
        EXPECT_EQ(Visible() == Page(kProblem), c.problem);
    }
    MaskManagerCloseWarning(kProblem);
    Pump();
    // One message carries both coordinates, the last accepted of each input: 12.25, and 7.0
    // although 1e400 was typed after it.
    PageEvent(UI_PAGE_ACCEPT, "KXEnterALatitudeAndLongitude");
    const std::vector<ToLogic> sent = ToBusinessLogic();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].event, 141u);
    double latitude = 0.0, longitude = 0.0;
    std::memcpy(&latitude, sent[0].bytes.data() + 32, 8);
    std::memcpy(&longitude, sent[0].bytes.data() + 40, 8);
    EXPECT_EQ(latitude, 12.25);
    EXPECT_EQ(longitude, 7.0);
}

TEST_F(TrackPages, AZeroOrEmptyCoordinateBlocksTheAccept)
{
    // Zero stands for "no coordinate" here, and so does text without a number. The 10 typed before
    // tells this from a refused entry, which would bring 10 back instead of leaving the input
    // blank.
    for (const char* typed : {"0", "abc", "-0.0"}) {
        SCOPED_TRACE(typed);
        Show("KXEnterCenterPoint");
        Type(2251, "10");
        Type(2255, "20");
        Type(2251, typed);
        EXPECT_EQ(LastString(2251), "");
        PageEvent(UI_PAGE_ACCEPT, "KXEnterCenterPoint");
        EXPECT_EQ(Visible(), Page(kProblem));
        EXPECT_TRUE(ToBusinessLogic().empty());
        MaskManagerCloseWarning(kProblem);
        Pump();
        // Back from the warning the typed values are still there.
        EXPECT_EQ(Visible(), Page("KXEnterCenterPoint"));
        EXPECT_EQ(LastString(2255), "20.00000000");
        // Cancelling closes the page, so the next case starts by opening it again.
        PageEvent(UI_PAGE_CANCEL, "KXEnterCenterPoint");
    }
}

TEST_F(TrackPages, PointAShowsTheEditCopyOnlyWhileACompleteLineIsEdited)
{
    PostStraight(1.5, 2.5, 3.5, 4.5, 271.5f);
    // The first report is kept as the edit copy and the second then changes the live record alone.
    // On the page 1.5 therefore means the copy and 10.25 the live record.
    Model().SaveEditCopy(true);
    PostStraight(10.25, 20.5, 0.0, 0.0);
    struct Case {
        bool editCopy;
        bool lineComplete;
        const char* latitude;
    };
    // The copy shows only when both flags are true. The first case is repeated at the end to check
    // that the copy works again after it was dropped and rebuilt.
    for (const Case& c : {Case{true, true, "1.50000000"}, Case{true, false, "10.25000000"},
                          Case{false, true, "10.25000000"}, Case{true, true, "1.50000000"}}) {
        SCOPED_TRACE(testing::Message() << c.editCopy << c.lineComplete);
        if (!c.editCopy)
            Model().SaveEditCopy(false);
        Guidance().SetLineComplete(c.lineComplete);
        Show("KXEnterALatitudeAndLongitude");
        EXPECT_EQ(LastString(2214), c.latitude);
        PageEvent(UI_PAGE_CANCEL, "KXEnterALatitudeAndLongitude");
        // The copy takes whatever record is current, so the first straight track must be posted
        // again before saving, and the second after it.
        if (!c.editCopy) {
            PostStraight(1.5, 2.5, 3.5, 4.5, 271.5f);
            Model().SaveEditCopy(true);
            PostStraight(10.25, 20.5, 0.0, 0.0);
        }
    }
    // The edit copy's B and heading, then the live record's B at 0, 0.
    Show("KXEnterBLatitudeAndLongitude");
    EXPECT_EQ(LastString(2218), "3.50000000");
    EXPECT_EQ(LastString(2238), "4.50000000");
    PageEvent(UI_PAGE_CANCEL, "KXEnterBLatitudeAndLongitude");
    Show("KXEnterHeading");
    // The heading goes to the terminal in ten-thousandths of a degree: 271.5 * 10000 = 2715000.
    EXPECT_EQ(LastNumber(2271), 2715000);
    PageEvent(UI_PAGE_CANCEL, "KXEnterHeading");
    Model().SaveEditCopy(false);
    Show("KXEnterBLatitudeAndLongitude");
    // A zero coordinate is left blank on the entry pages, while the track details print it as
    // 0.00000000.
    EXPECT_EQ(LastString(2218), "");
    EXPECT_EQ(LastString(2238), "");
    PageEvent(UI_PAGE_CANCEL, "KXEnterBLatitudeAndLongitude");

    // Accepting A ends the complete line.
    Model().SaveEditCopy(true);
    Guidance().SetLineComplete(true);
    Show("KXEnterALatitudeAndLongitude");
    PageEvent(UI_PAGE_ACCEPT, "KXEnterALatitudeAndLongitude");
    EXPECT_FALSE(Guidance().IsLineComplete());
    EXPECT_NE(Visible(), Page("KXEnterALatitudeAndLongitude"));
    // Nothing in this test has emptied the queue before, so a single message also shows that
    // opening and cancelling the pages sent none.
    const std::vector<ToLogic> sent = ToBusinessLogic();
    ASSERT_EQ(sent.size(), 1u);
    double latitude = 0.0;
    std::memcpy(&latitude, sent[0].bytes.data() + 32, 8);
    // The copy was saved again just before, from the live record, so it holds 10.25 by now and no
    // longer 1.5.
    EXPECT_EQ(latitude, 10.25);
}

// Shift, overwrite, clearing

TEST_F(TrackPages, TheShiftPageOffersTheShiftsOfTheMode)
{
    // The small distance is at byte 32 of its report, the state and the large distance at byte 24.
    // The two distances are the ones accept must send back unchanged.
    Post(Report(kUpdate, 40, 7).Put<std::int32_t>(24, 1));
    Post(Report(kUpdate, 40, 5).Put(32, 300.0));
    Post(Report(kUpdate, 40, 6).Put(24, 4000.0));
    struct Case {
        std::int32_t mode;
        int off, small, large;
        // What accept sends after the operator chose the large shift.
        std::uint32_t state;
    };
    // The curve modes 3 and 4 offer no large shift. Modes 0 and 1 offer none at all, and there
    // accept sends 1 even though the same key was reported.
    const Case cases[] = {
        {4, 1, 1, 0, 2}, {3, 1, 1, 0, 2}, {5, 1, 1, 1, 2}, {2, 1, 1, 1, 2}, {0, 0, 0, 0, 1}, {1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetMode(c.mode);
        Guidance().GetShiftTrack().RequestRefresh(true);
        EXPECT_EQ(Enabled(2579), c.off);
        EXPECT_EQ(Enabled(2584), c.small);
        EXPECT_EQ(Enabled(2589), c.large);
        // Off at first in the modes without shifts, so the distance with it.
        EXPECT_EQ(Enabled(2598), c.off);
        Route(NumberChange(2589, 1));
        // Removes whatever the mode and the choice sent, so the three messages counted below are
        // those of accept: state, small distance, large distance, in that order.
        Drain(businessLogic);
        Guidance().GetShiftTrack().AcceptEvent();
        const std::vector<ToLogic> sent = ToBusinessLogic();
        ASSERT_EQ(sent.size(), 3u);
        std::uint32_t state = 0;
        double small = 0.0, large = 0.0;
        std::memcpy(&state, sent[0].bytes.data() + 32, 4);
        std::memcpy(&small, sent[1].bytes.data() + 32, 8);
        std::memcpy(&large, sent[2].bytes.data() + 32, 8);
        EXPECT_EQ(state, c.state);
        EXPECT_EQ(small, 300.0);
        EXPECT_EQ(large, 4000.0);
    }
}

TEST_F(TrackPages, EitherAnswerToOverwritingEndsTheEditing)
{
    for (const std::uint8_t answer : {UI_PAGE_CANCEL, UI_PAGE_ACCEPT}) {
        SCOPED_TRACE(int(answer));
        PostStraight(1.5, 2.5, 3.5, 4.5);
        Post(Report(kCircle, 80, kTrackDetails).Put(32, 5.0).Put(40, 6.0));
        // Both live records move on after the copy is taken, 1.5 to 7.5 and 5.0 to 11.0. The
        // comparisons at the end can then hold only if the model has gone back to the live records
        // for both.
        Model().SaveEditCopy(true);
        PostStraight(7.5, 8.5, 9.5, 10.5);
        Post(Report(kCircle, 80, kTrackDetails).Put(32, 11.0).Put(40, 12.0));
        Show("OverwriteExistingTrackPopup");
        PageEvent(answer, "OverwriteExistingTrackPopup");
        // Leaving easy start tells the business logic too; the answer goes first.
        const std::vector<ToLogic> sent = ToBusinessLogic();
        ASSERT_FALSE(sent.empty());
        if (answer == UI_PAGE_CANCEL) {
            EXPECT_EQ(sent[0].event, 153u);
            EXPECT_EQ(sent[0].bytes[32], 1);
        } else {
            EXPECT_EQ(sent[0].event, 147u);
        }
        // The answer must go out once, and not together with the opposite one.
        for (std::size_t i = 1; i < sent.size(); ++i)
            EXPECT_TRUE(sent[i].event != 153u && sent[i].event != 147u) << sent[i].event;
        EXPECT_FALSE(Model().IsEditCopyInUse());
        EXPECT_EQ(Model().GetStraightTrackRecord(), Model().GetLiveStraightTrackRecord());
        EXPECT_EQ(Model().GetCircleRecord(), Model().GetLiveCircleRecord());
        EXPECT_NE(Visible(), Page("OverwriteExistingTrackPopup"));
    }
}

TEST_F(TrackPages, TheClearDataKeysActOnTheirFirstActivation)
{
    for (const auto& [key, which] : {std::pair{4661, 0}, std::pair{4660, 1}}) {
        SCOPED_TRACE(key);
        Show("KXClearAdaptiveCurveData");
        // The press alone sends the clearing and closes the popup. The release arrives when the
        // popup is already gone and must not send it a second time.
        Route(ButtonActivation(std::uint16_t(key), 1));
        std::vector<ToLogic> sent = ToBusinessLogic();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].type, kAdaptive);
        EXPECT_EQ(sent[0].event, 39u);
        // The key decides which data is cleared: 4661 sends 0 and 4660 sends 1.
        EXPECT_EQ(sent[0].bytes[32], which);
        EXPECT_NE(Visible(), Page("KXClearAdaptiveCurveData"));
        Route(ButtonActivation(std::uint16_t(key), 0));
        EXPECT_TRUE(ToBusinessLogic().empty());
    }
    // The second curve settings page opens it in adaptive curve mode only.
    for (const auto& [mode, popup] :
         {std::pair{3, "KXClearAdaptiveCurveData"}, std::pair{2, "AdaptiveCurveClearDisabledPopup"}}) {
        SetMode(mode);
        // Closes what the loop above or the previous mode left in front, so the visible popup is
        // the one this key opened.
        MaskManagerCloseAllPopupsAndWarnings();
        Release(4632);
        EXPECT_EQ(Visible(), Page(popup));
    }
}

}  // namespace
