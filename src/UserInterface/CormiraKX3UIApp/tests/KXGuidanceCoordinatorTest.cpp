/*
 * Checks the guidance coordinator from both sides: the exact bytes it queues for the business
 * logic and the GPS decode task, and the state, pages and terminal commands that follow from
 * messages posted to it. Expected messages are built with Golden and small helpers, and the
 * fixture adds operator input such as typed text, numbers, ticks and a track selection. Queues are
 * drained before an action wherever earlier traffic would confuse the comparison. In the large
 * table of operations the cases share one coordinator, so what one case posts or selects remains
 * for the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "FieldTestSupport.hpp"
#include "UIAppFixture.hpp"
#include "UISupport/UINumericField.hpp"
#include "UISupport/UIGenericWarningPage.hpp"

using namespace uiapp_test;

namespace {

// An expected message: zeros but for the type, the length and what is put.
class Golden {
public:
    // Starts from a zeroed message with its header filled in. Fields are then put at offsets
    // counted from the start of the message, header included, so the body begins at 20.
    Golden(std::uint32_t type, std::uint32_t length) : m_bytes(Message(type, length)) {}
    Golden& U32(std::size_t at, std::uint32_t value) { return Put(at, &value, 4); }
    Golden& U16(std::size_t at, std::uint16_t value) { return Put(at, &value, 2); }
    Golden& U8(std::size_t at, std::uint8_t value) { return Put(at, &value, 1); }
    Golden& F64(std::size_t at, double value) { return Put(at, &value, 8); }
    // Copies the characters without a terminator; the zero after them is there because the buffer
    // starts zeroed.
    Golden& Text(std::size_t at, const char* text) { return Put(at, text, std::strlen(text)); }
    Golden& Raw(std::size_t at, const std::uint8_t* bytes, std::size_t n) { return Put(at, bytes, n); }
    // Lets a finished chain stand where Bytes are expected. It returns a copy, so it is fine that
    // the Golden is often a temporary.
    operator Bytes() const { return m_bytes; }

private:
    // Does no bounds check: at + n must stay within the length given to the constructor. Numbers
    // are copied in the machine's own byte order.
    Golden& Put(std::size_t at, const void* value, std::size_t n)
    {
        std::memcpy(m_bytes.data() + at, value, n);
        return *this;
    }
    Bytes m_bytes;
};

constexpr std::uint32_t kUpdate = 0x02030008;
// Also the type expected when the selected row is no track row: rows 7 and -1 both go out as this
// one. Rows 1 to 4 go as straight, AB curve, adaptive curve and circle.
constexpr std::uint32_t kOff = 0x02030009;
constexpr std::uint32_t kStraight = 0x0203000B;
constexpr std::uint32_t kCircle = 0x0203000C;
constexpr std::uint32_t kABCurve = 0x0203000D;
constexpr std::uint32_t kAdaptive = 0x0203000E;
constexpr std::uint32_t kHelmsure = 0x0203000F;

// An event without a value is 24 bytes long and ends right after the event number at 20.
Bytes Event(std::uint32_t type, std::uint32_t event) { return Golden(type, 24).U32(20, event); }
// Single values travel at 32 in a 40-byte message; bytes 24 to 31 stay zero. Byte, Double and
// Short differ only in how many of the last eight bytes they fill.
Bytes Byte(std::uint32_t type, std::uint32_t event, std::uint8_t value)
{
    return Golden(type, 40).U32(20, event).U8(32, value);
}
Bytes Double(std::uint32_t type, std::uint32_t event, double value)
{
    return Golden(type, 40).U32(20, event).F64(32, value);
}
Bytes Short(std::uint32_t type, std::uint32_t event, std::uint16_t value)
{
    return Golden(type, 40).U32(20, event).U16(32, value);
}

// No two bytes are alike, so a shifted or reordered id cannot compare equal.
const std::uint8_t kTrackId[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                                   0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};
// 26 characters: the message keeps 24 and a zero.
const char* const kLongName = "North headland pass 12345";

class GuidanceCoordinator : public UIApp {
protected:
    void SetUp() override
    {
        // The base set-up runs first, as the queue lookups and drains below use the fixture's
        // helpers.
        UIApp::SetUp();
        // The general settings' distances are shown in the operator's units.
        UINumericField::SetGlobalLanguage("en");
        // The unit system is global to the fields, so it is set anew for each test and does not
        // depend on which test ran before.
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
        businessLogic = NamedQueue("GdBusinessLogicQ");
        gpsDecode = NamedQueue("AcGpsDecodeQ");
        // A test compares the whole content of a queue, so anything left in it from before must
        // go.
        Drain(businessLogic);
        Drain(gpsDecode);
    }
    KXGuidanceCoordinator& Guidance() { return Main().GetGuidanceCoordinator(); }
    // Without what the start told the business logic (easy start is off).
    KXMainCoordinator& CreateQuiet()
    {
        // Messages sent during the start would otherwise be counted with those of the first
        // operation.
        KXMainCoordinator& main = Create();
        Drain(businessLogic);
        return main;
    }
    // The row is not limited to the page's real rows: tests pass 7 and -1 to reach the fallback.
    // The default name is too long for the message, so tests that use it also cover the cut.
    void SelectRow(std::int32_t row, const std::string& name = kLongName)
    {
        ChooseTrack(Guidance().GetTrackSelectionPage(), row, BDC_NameIDPair(name, BDC_ERID(kTrackId)), 2);
    }
    // Goes straight to the main coordinator and not through a queue, so the effects are there when
    // the call returns.
    void Post(const Bytes& bytes) { Main().ProcessMessage(IPCMessage(bytes.data(), bytes.size())); }
    // The operator types a text into an input string.
    void Type(std::uint16_t id, const std::string& text) { Route(uisupport_test::StringChange(id, text)); }
    void Number(std::uint16_t id, std::uint32_t value) { Route(uisupport_test::NumberChange(id, value)); }
    // The operator ticks or clears a check box on the terminal.
    void Check(std::uint16_t id, bool on)
    {
        // The object's number goes low byte first: check box 2567 is 0x0A07 and is sent as 07 0A,
        // with 1 or 0 in the fifth byte.
        Route({0x05, std::uint8_t(id), std::uint8_t(id >> 8), 0xFF, std::uint8_t(on ? 1 : 0), 0, 0, 0});
    }

    std::uint32_t businessLogic = 0;
    std::uint32_t gpsDecode = 0;
};

// The id takes bytes 32 to 47 and the name starts at 48. With 24 characters the name ends at 71,
// which leaves the last 4 of the 76 bytes zero. A null id leaves its 16 bytes zero, the form a new
// track has.
Bytes NameId(std::uint32_t type, std::uint32_t event, const std::uint8_t* id, const char* name)
{
    Golden golden(type, 76);
    golden.U32(20, event).Text(48, name);
    if (id != nullptr)
        golden.Raw(32, id, 16);
    return golden;
}

// Runs one action per case and compares everything it queued, in order. Cases are not independent:
// a selected row, a reported mode or a ticked box stays in force afterwards, so moving or
// inserting a case can change the results of later ones.
TEST_F(GuidanceCoordinator, EachOperationSendsItsMessageFormToTheBusinessLogic)
{
    KXGuidanceCoordinator& guidance = CreateQuiet().GetGuidanceCoordinator();
    const double tonesMinimum = 150.0;
    const double lead = 0.25;
    const double radius = 6500.0;
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<Bytes> sent;
    };
    const Case cases[] = {
        {"shift state, signed 32-bit",
         [&] { guidance.SendShiftStateChange(-3); },
         {Golden(kUpdate, 40).U32(20, 7).U32(32, 0xFFFFFFFD)}},
        {"small shift, double at 32", [&] { guidance.SendSmallShiftChange(250.5); }, {Double(kUpdate, 5, 250.5)}},
        {"large shift, double at 32", [&] { guidance.SendLargeShiftChange(-3000.0); }, {Double(kUpdate, 6, -3000.0)}},
        {"engage", [&] { guidance.SendHelmsureState(); }, {Event(kUpdate, 12)}},
        {"shift left", [&] { guidance.SendLeftShift(); }, {Event(kUpdate, 9)}},
        {"shift right", [&] { guidance.SendRightShift(); }, {Event(kUpdate, 8)}},
        {"shift centre", [&] { guidance.SendCenterShift(); }, {Event(kUpdate, 10)}},
        {"clear shifts", [&] { guidance.SendClearShifts(); }, {Event(kUpdate, 11)}},
        {"row 2 is AB curves: mode 4.0",
         [&] {
             // The row is not the mode: row 2 goes out as 4.0 and row 5 as 1.0, while a row
             // outside the list gives 0.0. The mode is sent as a double at 32, although a report
             // of it carries a 32-bit word at 24.
             SelectRow(2);
             guidance.SendTrackModeChangeMessage();
         },
         {Double(kUpdate, 1, 4.0)}},
        {"row 5 is the row finder: mode 1.0",
         [&] {
             SelectRow(5);
             guidance.SendTrackModeChangeMessage();
         },
         {Double(kUpdate, 1, 1.0)}},
        {"row 7 is no row: mode 0.0",
         [&] {
             SelectRow(7);
             guidance.SendTrackModeChangeMessage();
         },
         {Double(kUpdate, 1, 0.0)}},
        {"delete, row 7 goes as mode off",
         [&] {
             // The message type comes from the row but the id and name come from the selected
             // track, so they are sent even though row 7 has no mode of its own. The name arrives
             // cut to 24 characters.
             SelectRow(7);
             guidance.DeleteSelectedTrack();
         },
         {NameId(kOff, 148, kTrackId, "North headland pass 1234")}},
        {"edit, row 1 straight",
         [&] {
             SelectRow(1, "AB 1");
             guidance.SendEditTrackMessage();
         },
         {NameId(kStraight, 152, kTrackId, "AB 1")}},
        {"change, row 4 circle",
         [&] {
             SelectRow(4, "Pivot");
             guidance.SendNameIdPairMessage();
         },
         {NameId(kCircle, 149, kTrackId, "Pivot")}},
        {"save, row 3 adaptive curve",
         [&] {
             SelectRow(3);
             guidance.SendSaveTrackMessage();
         },
         {Event(kAdaptive, 147)}},
        {"save, row -1 goes as mode off",
         [&] {
             SelectRow(-1);
             guidance.SendSaveTrackMessage();
         },
         {Event(kOff, 147)}},
        // The mode the business logic reports selects its row of the track
        // selection page, so what the run page's keys define is saved there.
        {"save after straight mode came",
         [&] {
             // No row is chosen by hand here. Reported mode 2 selects the straight row, which is
             // seen in the type of the save message; in the next case mode 5 selects the circle
             // row.
             Post(Golden(kUpdate, 48).U32(20, 1).U32(24, 2));
             guidance.SendSaveTrackMessage();
         },
         {Event(kStraight, 147)}},
        {"save after circle mode came",
         [&] {
             Post(Golden(kUpdate, 48).U32(20, 1).U32(24, 5));
             guidance.SendSaveTrackMessage();
         },
         {Event(kCircle, 147)}},
        {"cancel carries the edit-copy flag",
         [&] {
             // Row 2 sets the message type, AB curve, for both cancels. Only the flag differs
             // between them, first 1 and then 0.
             SelectRow(2);
             guidance.GetGuidanceDataModel().SaveEditCopy(true);
             guidance.SendTrackCancel();
             guidance.GetGuidanceDataModel().SaveEditCopy(false);
             guidance.SendTrackCancel();
         },
         {Byte(kABCurve, 153, 1), Byte(kABCurve, 153, 0)}},
        {"a new track has the all-zero id",
         [&] { guidance.CommitNewTrackName(kStraight, "Field edge"); },
         {NameId(kStraight, 146, nullptr, "Field edge")}},
        {"A point, two doubles",
         [&] {
             // The two texts are read as numbers and sent together, latitude at 32 and longitude
             // at 40. The value at 40 is compared bit for bit below, which suits -1.5 because a
             // double holds it exactly.
             Type(2214, "52.25");
             Type(2222, "-1.5");
             guidance.CommmitEnteredAPointLatLon();
         },
         {Golden(kStraight, 48).U32(20, 141).F64(32, 52.25).F64(40, -1.5)}},
        {"B point",
         [&] {
             Type(2218, "-33.75");
             Type(2238, "151.125");
             guidance.CommmitEnteredBPointLatLon();
         },
         {Golden(kStraight, 48).U32(20, 142).F64(32, -33.75).F64(40, 151.125)}},
        {"heading",
         [&] {
             // Four decimals: the terminal's value is ten thousandths.
             Number(2271, 2715000);
             // 2,715,000 ten thousandths are 271.5.
             guidance.CommmitEnteredABHeading();
         },
         {Double(kStraight, 29, 271.5)}},
        {"circle centre",
         [&] {
             Type(2251, "40.5");
             Type(2255, "-98.25");
             guidance.CommitEnteredCenterPointLatLon();
         },
         {Golden(kCircle, 48).U32(20, 145).F64(32, 40.5).F64(40, -98.25)}},
        {"repeat mode", [&] { EXPECT_TRUE(guidance.SetRepeatMode(1)); }, {Byte(kAdaptive, 135, 1)}},
        {"clearing curves resets the repeat mode",
         [&] { guidance.ClearAdaptiveCurveData(2); },
         {Byte(kAdaptive, 39, 2), Byte(kAdaptive, 135, 0)}},
        {"advanced setting, word and byte",
         [&] { guidance.RequestAdvancedSettingChange(5, 0xC8); },
         {Golden(kUpdate, 48).U32(20, 139).U32(24, 5).U8(28, 0xC8)}},
        {"advanced settings to defaults",
         [&] { guidance.RequestAdvancedSettingResetToDefault(); },
         {Golden(kUpdate, 48).U32(20, 139).U32(24, 256)}},
        {"easy start", [&] { guidance.NotifyEasyStart(true); }, {Byte(kABCurve, 67, 1)}},
        {"QJU types 21 and 24 are the skyvane's",
         [&] {
             // The kits number their settings differently but share the events: QJU types 21 and
             // 24 and CompQJ types 4 and 7 both lead to events 72 and 73. 0xFFFF shows that the
             // full 16-bit range passes unchanged.
             guidance.RequestQJUSettingChange(21, 300);
             guidance.RequestQJUSettingChange(24, 0xFFFF);
         },
         {Short(kHelmsure, 72, 300), Short(kHelmsure, 73, 0xFFFF)}},
        {"CompQJ types 4 and 7 are too",
         [&] {
             guidance.RequestCompQJSettingChange(4, 12);
             guidance.RequestCompQJSettingChange(7, 13);
         },
         {Short(kHelmsure, 72, 12), Short(kHelmsure, 73, 13)}},
        {"QJU direction and CompQJ wheel-angle sensor",
         [&] {
             // Type 54 of the one kit becomes event 79 and type 17 of the other becomes event 93,
             // with the value at 32 as it was given.
             guidance.RequestQJUSettingChange(54, 3);
             guidance.RequestCompQJSettingChange(17, 2);
         },
         {Short(kHelmsure, 79, 3), Short(kHelmsure, 93, 2)}},
        {"an unknown type goes as UI_EVENT_NULL, twice the same",
         [&] {
             // A type without an event is still sent, as event 0 with its value, and a second
             // request is not suppressed. Type 1 is unknown to the CompQJ mapping as well.
             guidance.RequestQJUSettingChange(99, 1);
             guidance.RequestQJUSettingChange(99, 2);
             guidance.RequestCompQJSettingChange(1, 3);
         },
         {Short(kHelmsure, 0, 1), Short(kHelmsure, 0, 2), Short(kHelmsure, 0, 3)}},
        {"general settings without distances: the five flags",
         [&] {
             // Ticking 2567 sets the flag of event 40. With no distances known, nothing is sent
             // for events 23 and 25, so five messages are expected and not seven.
             Check(2567, true);
             guidance.CommitGuidanceGeneralSettings();
         },
         {Byte(kUpdate, 21, 0), Byte(kUpdate, 16, 0), Byte(kUpdate, 40, 1), Byte(kUpdate, 20, 0),
          Byte(kUpdate, 22, 0)}},
        {"general settings with both distances",
         [&] {
             // The two distances are reported first and then taken into the page by RefreshData;
             // from then on they are sent after the five flags.
             Post(Golden(kUpdate, 40).U32(20, 23).F64(32, tonesMinimum));
             Post(Golden(kUpdate, 40).U32(20, 25).F64(32, lead));
             Drain(businessLogic);
             guidance.GetGuidanceGeneralSettings2().RefreshData();
             // Undoes the tick of the earlier case, so event 40 goes back to 0. The two boxes
             // ticked next account for the 1 in events 20 and 22.
             Check(2567, false);
             Check(6435, true);
             Check(2548, true);
             guidance.CommitGuidanceGeneralSettings();
         },
         {Byte(kUpdate, 21, 0), Byte(kUpdate, 16, 0), Byte(kUpdate, 40, 0), Byte(kUpdate, 20, 1), Byte(kUpdate, 22, 1),
          Double(kUpdate, 23, 150.0), Double(kUpdate, 25, 0.25)}},
        {"curve settings without a radius typed",
         [&] { guidance.CommitCurveTrackSettings(); },
         {Byte(kUpdate, 62, 0), Byte(kAdaptive, 135, 0), Golden(kAdaptive, 48).U32(20, 134)}},
        {"curve settings with a radius",
         [&] {
             // A reported radius, once refreshed into the page, adds event 63 between the two
             // flags; in the case before it was left out. The 2 entered in field 2634 goes out as
             // the word at 24 of event 134.
             Post(Double(kUpdate, 63, radius));
             Drain(businessLogic);
             guidance.GetCurveTrackSettings().RefreshData();
             Check(2611, true);
             Check(4623, true);
             Number(2634, 2);
             guidance.CommitCurveTrackSettings();
         },
         {Byte(kUpdate, 62, 1), Double(kUpdate, 63, 6500.0), Byte(kAdaptive, 135, 1),
          Golden(kAdaptive, 48).U32(20, 134).U32(24, 2)}},
        {"shift page with guidance off sends the model's own",
         [&] {
             // The reports use different places: the shift state is a word at 24, the small shift
             // a double at 32 and the large shift a double at 24. The coordinator sends each of
             // the three back at 32.
             Post(Golden(kUpdate, 40).U32(20, 7).U32(24, 2));
             Post(Double(kUpdate, 5, 100.0));
             Post(Golden(kUpdate, 40).U32(20, 6).F64(24, 2000.0));
             guidance.GetShiftTrack().RefreshData();
             // This 1 is not sent: the message carries the 2 that was reported for event 7.
             Number(2584, 1);
             guidance.SendShiftSettings();
         },
         {Golden(kUpdate, 40).U32(20, 7).U32(32, 2), Double(kUpdate, 5, 100.0), Double(kUpdate, 6, 2000.0)}},
        {"shift page in straight mode sends the page's",
         [&] {
             // With straight mode reported, the same entry of 1 in field 2584 now counts and
             // replaces the 2 still held from the case before.
             Post(Golden(kUpdate, 40).U32(20, 1).U32(24, 2));
             Post(Double(kUpdate, 5, 50.0));
             Post(Golden(kUpdate, 40).U32(20, 6).F64(24, 500.0));
             // Takes out anything the posted reports may have caused, so that the three messages
             // of SendShiftSettings are compared alone.
             Drain(businessLogic);
             guidance.GetShiftTrack().RefreshData();
             Number(2584, 1);
             guidance.SendShiftSettings();
         },
         {Golden(kUpdate, 40).U32(20, 7).U32(32, 1), Double(kUpdate, 5, 50.0), Double(kUpdate, 6, 500.0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        const std::vector<Bytes> sent = Drain(businessLogic);
        // Asserted and not just expected, because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(sent.size(), c.sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            // A distance typed in the operator's unit comes back to
            // millimetres through a conversion: its last bit may differ.
            Bytes got = sent[i];
            Bytes want = c.sent[i];
            // A 24-byte event has nothing at 32 and is compared whole. In longer messages the
            // eight bytes at 32 are compared as doubles and then zeroed in both copies, so that
            // the rest can be compared byte for byte.
            if (got.size() >= 40 && want.size() == got.size()) {
                double a = 0.0, b = 0.0;
                std::memcpy(&a, got.data() + 32, 8);
                std::memcpy(&b, want.data() + 32, 8);
                // The tolerance grows with the value: for 6500.0 it is about 0.0000065, and near
                // zero it is 0.000000001.
                EXPECT_NEAR(a, b, 1e-9 * (1.0 + std::fabs(b))) << "message " << i;
                std::fill(got.begin() + 32, got.begin() + 40, 0);
                std::fill(want.begin() + 32, want.begin() + 40, 0);
            }
            EXPECT_EQ(got, want) << "message " << i;
        }
    }
    // The sends above must also have logged no error, the unknown setting types included.
    EXPECT_EQ(Count("ERROR"), 0u) << Log();
}

TEST_F(GuidanceCoordinator, WithoutTheBusinessLogicsQueueEverySendIsLoggedAndNoRepeatModeFollowsTheClear)
{
    // Deleted before Create, so the coordinator starts without ever having found the queue.
    MsgQDelete(businessLogic);
    KXGuidanceCoordinator& guidance = Create().GetGuidanceCoordinator();
    // Normally two messages follow, the erase and then the repeat mode reset. When the first
    // cannot be sent the second must not be tried, which the missing SetRepeatMode line shows.
    guidance.ClearAdaptiveCurveData(1);
    guidance.SendLeftShift();
    guidance.CommitGuidanceGeneralSettings();
    const std::string log = Log();
    EXPECT_EQ(Count("KXGuidanceCoordinator::ClearAdaptiveCurveData(): ERROR sending UI_CURVED_TRACK_DATA_ERASE "
                    "message!"),
              1u);
    EXPECT_EQ(Count("SetRepeatMode"), 0u) << log;
    EXPECT_EQ(Count("KXGuidanceCoordinator::SendLeftShift(): ERROR sending UI_SHIFT_LEFT message!"), 1u);
    // Each failed flag is named, and the others are still tried.
    for (const char* event :
         {"UI_TURN_PREDICTOR_ENABLE", "UI_TURNING_VIEW_ENABLE", "UI_HELMSURE_DEACTIVATION_MSG_ENABLE",
          "UI_HEADING_ARROW_ENABLE", "UI_TRACKING_TONES_ENABLE"})
        EXPECT_EQ(Count(std::string("KXGuidanceCoordinator::CommitGuidanceGeneralSettings(): ERROR sending ") + event +
                        " message!"),
                  1u)
            << event;
    // Once the queue is there the coordinator finds it.
    businessLogic = NamedQueue("GdBusinessLogicQ");
    guidance.SendLeftShift();
    // Exactly one message: the sends that failed earlier were not kept for later.
    EXPECT_EQ(Drain(businessLogic), std::vector<Bytes>{Event(kUpdate, 9)});
}

// Exactly one receiver gets the request. The QJU kit wins when both are fitted, the CompQJ kit is
// next, and without a kit the GPS decode task is told to toggle. Both kits lead to event 79, so
// the first two cases differ in which kit's setting is used and not in the bytes.
TEST_F(GuidanceCoordinator, TheVehicleDirectionGoesToTheQJUKitThenTheCompQJThenTheGPSDecodeTask)
{
    KXGuidanceCoordinator& guidance = CreateQuiet().GetGuidanceCoordinator();
    struct Case {
        const char* what;
        bool qju;
        bool compQJ;
        std::vector<Bytes> toBusinessLogic;
        std::vector<Bytes> toGPSDecode;
    };
    const Case cases[] = {
        {"both kits: the QJU kit's setting 54", true, true, {Short(kHelmsure, 79, 3)}, {}},
        {"the CompQJ kit's setting 18", false, true, {Short(kHelmsure, 79, 3)}, {}},
        // Header only, the body zeroed to its 64 bytes.
        {"no kit: the GPS decode task toggles", false, false, {}, {Message(0x020100B3, 64)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSteeringUnits(c.qju, c.compQJ);
        // Both kits' settings known, so they take changes.
        Post(Message(0x02030093, 132));
        Post(Message(0x02030099, 84));
        // Posting the settings may itself cause traffic; only what ToggleVehicleDirection sends is
        // to be compared.
        Drain(businessLogic);
        guidance.ToggleVehicleDirection();
        EXPECT_EQ(Drain(businessLogic), c.toBusinessLogic);
        // Checking both queues in each case also shows that the task not concerned received
        // nothing.
        EXPECT_EQ(Drain(gpsDecode), c.toGPSDecode);
    }
}

// Zero is special: it gives 0xFFFF, meaning no text, when the caller asks for none, and text 1691
// otherwise. Codes without a text of their own fall back to 5602; that covers 63, which lies
// between the two runs, and everything from 83 up to the largest 32-bit value.
TEST_F(GuidanceCoordinator, ExitCodesNameTheirTexts)
{
    struct Case {
        std::uint32_t code;
        bool noneForZero;
        std::uint16_t text;
    };
    const Case cases[] = {
        {0, true, 0xFFFF}, {0, false, 1691},  {1, true, 1693},          {8, true, 2396},  {9, true, 1717},
        {24, true, 1764},  {35, true, 1819},  {36, true, 1687},         {40, true, 5568}, {41, true, 5581},
        {61, true, 5601},  {62, true, 1685},  {63, true, 5602},         {64, true, 7640}, {82, true, 7658},
        {83, true, 5602},  {84, false, 5602}, {0xFFFFFFFF, true, 5602},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KXGuidanceCoordinator::GetExitCodeTextObject(c.code, c.noneForZero), c.text) << c.code;
    // The table is whole: 5581 to 5601 and 7640 to 7658 one each.
    for (std::uint32_t code = 41; code <= 61; ++code)
        EXPECT_EQ(KXGuidanceCoordinator::GetExitCodeTextObject(code, true), 5581 + code - 41);
    // Consecutive codes map to consecutive texts, for example code 82 to 7640 + 82 - 64 = 7658.
    for (std::uint32_t code = 64; code <= 82; ++code)
        EXPECT_EQ(KXGuidanceCoordinator::GetExitCodeTextObject(code, true), 7640 + code - 64);
}

// The result tells whether a steering or settings model took the message, and the home page's soft
// key mask is offered it only when the result is 0. The data model's taking a message does not
// change the result.
TEST_F(GuidanceCoordinator, EveryModelSeesEachMessageAndOnlyASteeringModelsAnswerCounts)
{
    KXGuidanceCoordinator& guidance = Create().GetGuidanceCoordinator();
    KXHomePageSoftKeyMask& homeKeys = guidance.GetHomePageSoftKeyMask();
    const Bytes trackingMode = Golden(kUpdate, 40).U32(20, 1).U32(24, 5);
    // The unit's serial number, which both steering models keep.
    const Bytes status = Golden(0x0201001F, 40).U32(20, 20).U8(24, 'S').U8(25, 'N').U8(26, '4').U8(27, '2');
    const Bytes rowFinder = Event(0x0203000A, 151);
    struct Case {
        const char* what;
        Bytes message;
        int result;
        bool homeKeysOffered;
    };
    const Case cases[] = {
        // The data model takes it, which does not count; nor does the mask.
        {"the data model's own", trackingMode, 0, true},
        {"both steering models'", status, 1, false},
        {"the advanced settings model's", Message(0x020300DA, 68), 1, false},
        {"nobody's", rowFinder, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared as a difference, because messages may have been offered before this case.
        const std::uint32_t before = homeKeys.GetMessagesOffered();
        EXPECT_EQ(guidance.ProcessMessage(IPCMessage(c.message.data(), c.message.size())), c.result);
        EXPECT_EQ(homeKeys.GetMessagesOffered(), before + (c.homeKeysOffered ? 1 : 0));
    }
    // The result was 0 for this message, yet the data model kept the mode.
    EXPECT_EQ(guidance.GetGuidanceDataModel().GetTrackingMode(), 5);
    EXPECT_EQ(guidance.GetQJUDataModel().GetStatus().serialNumber, "SN42");
    // Both models hold the number, so the first one that accepts a message does not keep it from
    // the other.
    EXPECT_EQ(guidance.GetCompQJDataModel().GetStatus().serialNumber, "SN42");
    // A message with no bytes at all is accepted and counts as taken by nobody.
    EXPECT_EQ(guidance.ProcessMessage(IPCMessage(nullptr, 0)), 0);
}

TEST_F(GuidanceCoordinator, ACommunicationErrorShowsItsAlarmOnceAndMakesTheDirectionUnknown)
{
    KXMainCoordinator& main = Create();
    const std::uint16_t alarm = Page("RVXCommunicationErrorAlarm");
    KXGuidanceCoordinator& guidance = main.GetGuidanceCoordinator();
    // As the business logic reports it: fault 3 set.
    const Bytes set = Golden(kUpdate, 40).U32(20, 37).U32(24, 3).U8(32, 1);
    Post(set);
    EXPECT_TRUE(guidance.HasRVXCommunicationError());
    EXPECT_EQ(Visible(), alarm);
    EXPECT_EQ(main.GetGPSDataModel().GetDirectionOfTravel(), 3);
    // The operator closes it; the same report again leaves it closed.
    MaskManagerCloseWarning("RVXCommunicationErrorAlarm");
    // The direction is changed from 3 to 0 by hand, so that a second reaction to the same report
    // would show up as a 3 again.
    main.GetGPSDataModel().SetDirectionOfTravel(0);
    Post(set);
    EXPECT_NE(Visible(), alarm);
    EXPECT_EQ(main.GetGPSDataModel().GetDirectionOfTravel(), 0);
    EXPECT_FALSE(guidance.IsHelmsureEngaged());
    // The same fault with a zero at 32 clears the error.
    Post(Golden(kUpdate, 40).U32(20, 37).U32(24, 3));
    EXPECT_FALSE(guidance.HasRVXCommunicationError());
}

// The cases sit on the edges. A longitude of -30 still counts as east and a hair below it does
// not. Modes 4 and -1 both become 0, while 3 is kept; a differential type of -1 becomes 8. The
// expected icons list the differential type first, although the call takes the mode first.
TEST_F(GuidanceCoordinator, TheGPSIconsTakeTheHemisphereModeAndDifferentialTypeInRange)
{
    KXGuidanceCoordinator& guidance = Create().GetGuidanceCoordinator();
    struct Case {
        double longitude;
        std::int32_t mode;
        std::int32_t differential;
        KXQJPieGPSStatusControl::GPSIcons icons;
    };
    const Case cases[] = {
        {-30.0, 3, 7, {7, 3, true}}, {-30.000000001, 0, 0, {0, 0, false}},
        {179.9, 4, 8, {8, 0, true}}, {-120.0, -1, -1, {8, 0, false}},
        {0.0, 2, 5, {5, 2, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longitude);
        guidance.UpdateGPSStatusIcons(c.longitude, c.mode, c.differential);
        const KXQJPieGPSStatusControl::GPSIcons& icons = guidance.GetPieControl().GetGPSIcons();
        EXPECT_EQ(icons.differentialType, c.icons.differentialType);
        EXPECT_EQ(icons.positionMode, c.icons.positionMode);
        EXPECT_EQ(icons.east, c.icons.east);
        // No position yet: no signal.
        EXPECT_EQ(guidance.GetPieControl().GetSignalLevel(), 0);
    }
}

TEST_F(GuidanceCoordinator, TheSteeringStatusDispositionFollowsTheKitsSoftwareType)
{
    KXMainCoordinator& main = Create();
    KXGuidanceCoordinator& guidance = main.GetGuidanceCoordinator();
    // Built with no steering unit: the pie's objects hidden, no picture.
    EXPECT_TRUE(AnyAddresses(created, 0xA0, 4542));
    std::int32_t value = 0;
    ASSERT_TRUE(guidance.GetHelmsureStatusDisposition().GetValue(value));
    // The value held before any software type has been reported.
    EXPECT_EQ(value, 254);
    // Collects what the start sent and then clears it, so the picture and show commands searched
    // for below must come from the report of type 16.
    Keep(terminal.Sent());
    sent.clear();
    Post(GuidanceUpdate(76, 16));
    Keep(terminal.Sent());
    const Bytes picture = {0xA8, 0x02, 0x17, 0xFF, 0xB6, 0x16, 0x00, 0x00};  // 5890 to 5814
    EXPECT_NE(std::find(sent.begin(), sent.end(), picture), sent.end());
    // The three objects hidden at the start must now each get the show form of the same 0xA0
    // command, with 1 in the fourth byte.
    for (std::uint16_t object : {4542, 4543, 2833})
        EXPECT_NE(std::find(sent.begin(), sent.end(),
                            Bytes{0xA0, std::uint8_t(object), std::uint8_t(object >> 8), 1, 0xFF, 0xFF, 0xFF, 0xFF}),
                  sent.end())
            << object;
    // The QJU kit comes first.
    Post(GuidanceUpdate(76, 255));
    // Read again after a second report, which shows that the disposition follows a later change of
    // type and is not fixed by the first one.
    ASSERT_TRUE(guidance.GetHelmsureStatusDisposition().GetValue(value));
    EXPECT_EQ(value, 255);
}

}  // namespace
