/*
 * Tests the steering and section control diagnostics in two layers, and then the cancel key of the
 * calibration pages. The plain functions that turn codes into text numbers, icon numbers and
 * strings are checked against tables. The pages are then fed with guidance, unit and section
 * control messages, redrawn by a tick, and read back from a model of the screen to which the sent
 * commands were applied. Requests that pages send land in the business logic's queue. Reading that
 * queue empties it, so tests drain it before an action to see what that action alone sent.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "BSCMessages/BSCMessages.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXDiagnosticsFormat.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "DiagnosticsFixture.hpp"
#include "SteeringFixture.hpp"

using namespace uiapp_test;

namespace {

using namespace kxdiag;

TEST(SteeringDiagnosticsFormat, TheSteeringTextTables)
{
    const std::pair<std::int32_t, std::uint16_t> kinds[] = {{0, 1247}, {1, 5020}, {2, 5020}, {3, 5019},
                                                            {4, 4954}, {5, 1247}, {-1, 1247}};
    for (const auto& [kind, text] : kinds)
        EXPECT_EQ(SteeringKindText(kind), text) << kind;
    const std::pair<std::int64_t, std::uint16_t> levels[] = {{0, 2381}, {1, 4273}, {2, 4274},
                                                             {3, 4275}, {4, 1247}, {-1, 1247}};
    for (const auto& [level, text] : levels)
        EXPECT_EQ(SteeringLevelText(level), text) << level;
    const std::pair<std::int64_t, std::uint16_t> sources[] = {{0, 4419}, {1, 3799}, {2, 1691}, {3, 1247}, {-1, 1247}};
    for (const auto& [source, text] : sources)
        EXPECT_EQ(SteeringCorrectionText(source), text) << source;
    // The four results are 5010 plus 0, 5, 2 and 7. That fits a three-bit offset in which the
    // middle flag counts 2 and the outer two together count 5.
    EXPECT_EQ(SteeringHealthText(false, false, false), 5010);
    EXPECT_EQ(SteeringHealthText(true, false, true), 5015);
    EXPECT_EQ(SteeringHealthText(false, true, false), 5012);
    EXPECT_EQ(SteeringHealthText(true, true, true), 5017);
}

TEST(SteeringDiagnosticsFormat, TheTrackingIconsByModeAndAcquisition)
{
    using Icons = std::array<std::uint16_t, 3>;
    // Modes 2 and 5 follow the acquisition. At 0 the first icon is 2712 and the other two show
    // left and right, 2712 for true and 2708 for false, so true and false give 2712, 2712, 2708.
    // At 1 the result is 2708 and two times 1247, whatever the sides are; at 2 the three are 4275,
    // and other values give 1247. Modes 3 and 4 give 4275 without regard to the acquisition, and
    // the remaining modes give 1247.
    const struct {
        std::int32_t mode;
        std::int64_t acquisition;
        bool left, right;
        Icons icons;
    } cases[] = {
        {2, 0, true, false, {2712, 2712, 2708}},  {5, 0, false, true, {2712, 2708, 2712}},
        {2, 1, true, true, {2708, 1247, 1247}},   {5, 1, false, false, {2708, 1247, 1247}},
        {2, 2, true, true, {4275, 4275, 4275}},   {5, 3, true, true, {1247, 1247, 1247}},
        {2, -1, true, true, {1247, 1247, 1247}},  {3, 1, true, true, {4275, 4275, 4275}},
        {4, 0, false, false, {4275, 4275, 4275}}, {0, 0, true, true, {1247, 1247, 1247}},
        {1, 0, true, true, {1247, 1247, 1247}},   {6, 0, true, true, {1247, 1247, 1247}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SteeringTrackingIcons(c.mode, c.acquisition, c.left, c.right), c.icons)
            << "mode " << c.mode << " acquisition " << c.acquisition;
}

TEST(SteeringDiagnosticsFormat, TheSectionControlTables)
{
    const std::pair<std::uint8_t, std::uint16_t> types[] = {
        {0, 1691}, {28, 1691}, {2, 2299},  {3, 2302},  {13, 2302}, {4, 5362},        {5, 5363},
        {6, 5363}, {12, 5363}, {18, 5364}, {16, 5365}, {7, 3770},  {1, kNoVariable}, {255, kNoVariable}};
    for (const auto& [type, text] : types)
        EXPECT_EQ(SectionControllerTypeText(type), text) << int(type);

    // A known model is shown either as literal text or by a variable, and isText tells which of
    // the two members counts. Codes 30 to 34 count up from variable 5549, so 34 gives 5549 + 4 =
    // 5553. For the gaps, such as 1, 10, 29 and 35, the function returns false and the freshly
    // made model keeps its defaults.
    const struct {
        std::uint8_t code;
        bool found;
        bool isText;
        std::string text;
        std::uint16_t variable;
    } models[] = {
        {0, true, true, "-----", kNoVariable}, {1, false, false, "", kNoVariable},
        {2, true, true, "MC02", kNoVariable},  {9, true, true, "MC09", kNoVariable},
        {10, false, false, "", kNoVariable},   {29, false, false, "", kNoVariable},
        {30, true, false, "", 5549},           {31, true, false, "", 5550},
        {34, true, false, "", 5553},           {35, false, false, "", kNoVariable},
    };
    for (const auto& c : models) {
        SectionModel model;
        EXPECT_EQ(SectionControllerModel(c.code, model), c.found) << int(c.code);
        EXPECT_EQ(model.isText, c.isText) << int(c.code);
        EXPECT_EQ(model.text, c.text) << int(c.code);
        EXPECT_EQ(model.variable, c.variable) << int(c.code);
    }
    // Every designation is four characters.
    for (std::uint8_t code = 2; code <= 9; ++code) {
        SectionModel model;
        ASSERT_TRUE(SectionControllerModel(code, model));
        EXPECT_EQ(model.text.size(), 4u) << int(code);
    }

    // The first two numbers are out of sequence: state 0 has 5555 and state 1 has 5554, and from
    // state 2 on they rise from 5556. A state above one byte is cut to its low byte, so 0x105
    // below gives the icon of state 5.
    const std::uint16_t icons[] = {5555, 5554, 5556, 5557, 5558, 5559, 5560, 5561, 5562};
    for (std::uint32_t state = 0; state < 9; ++state)
        EXPECT_EQ(SectionStateIcon(state), icons[state]) << state;
    EXPECT_EQ(SectionStateIcon(9), kNoVariable);
    EXPECT_EQ(SectionStateIcon(0x105), 5559);

    // Each state is written as its last decimal digit and a space, so 12 becomes "2 " and the
    // three states take six characters.
    const std::uint8_t states[3] = {12, 0, 7};
    EXPECT_EQ(FormatSectionStates(states, 3), "2 0 7 ");
    EXPECT_EQ(FormatSectionStates(states, 0), "");
    std::uint8_t many[70] = {};
    // The output stops after 64 states, which makes 64 * 2 = 128 characters although 70 are
    // passed. Index 63 is the last one written; its 9 stands at position 126, so the final four
    // characters are "0 9 ".
    many[63] = 9;
    const std::string text = FormatSectionStates(many, 70);
    EXPECT_EQ(text.size(), 128u);
    EXPECT_EQ(text.substr(124), "0 9 ");
}

// The diagnostics pages beside the guidance business logic's queue, which
// the steering pages send to.
class SteeringDiagnostics : public DiagnosticsPages {
protected:
    void SetUp() override
    {
        // The queue is obtained before the base set-up runs, and whatever that set-up sends is
        // then thrown away, so a test starts with an empty queue.
        businessLogic = NamedQueue("GdBusinessLogicQ");
        DiagnosticsPages::SetUp();
        Drain(businessLogic);
    }
    void Kind(std::uint8_t kind) { Offer(GuidanceUpdate(UI_HELMSURE_STATE, 0, kind)); }
    void StatusCode(std::uint32_t code) { Offer(GuidanceUpdate(UI_RVX_EXIT_CODE_MESSAGE, code)); }
    void TrackingMode(std::int32_t mode) { Offer(GuidanceUpdate(UI_TRACKING_MODE, std::uint32_t(mode))); }
    // One value of the business logic's steering diagnostics.
    void Subtype(std::uint32_t subtype, std::uint32_t value)
    {
        // The subtype follows the 20-byte header and its value comes four bytes later. Both are
        // copied in the byte order of the machine running the test.
        Bytes bytes = Message(0x0201001F, 40);
        std::memcpy(bytes.data() + 20, &subtype, 4);
        std::memcpy(bytes.data() + 24, &value, 4);
        Offer(bytes);
    }
    void UnitText(std::uint32_t subtype, const std::string& text)
    {
        // The text shares the place of the number, from byte 24 to the end at 40. It is copied
        // without a length check, so callers must keep it to 16 characters.
        Bytes bytes = Message(0x0201001F, 40);
        std::memcpy(bytes.data() + 20, &subtype, 4);
        std::memcpy(bytes.data() + 24, text.data(), text.size());
        Offer(bytes);
    }
    // One tick of the steering pages; what it sent to the terminal.
    std::vector<Bytes> Tick200()
    {
        // Time is moved on by one refresh period and the due work is run. The commands are copied
        // before the buffer is cleared, so the screen model is brought up to date and the caller
        // can still check which fields were redrawn.
        Advance(200);
        Pump();
        std::vector<Bytes> commands = sent;
        screen.Apply(sent);
        sent.clear();
        return commands;
    }
    void Press(std::uint16_t button, std::uint8_t code)
    {
        // The second byte tells what happened to the button: 1 pressed, 2 held, 0 released. The
        // button's number is split into two bytes, low byte first, as the terminal sends it.
        Route({0x01, code, std::uint8_t(button), std::uint8_t(button >> 8), 0xFF, 0xFF, 0x01, 0xFF});
        Update();
    }
    std::uint32_t businessLogic = 0;
};

TEST_F(SteeringDiagnostics, TheStatusTextAndTimeFollowTheCodesWorthShowing)
{
    Kind(1);
    Drain(businessLogic);
    Show("KXHelmsureDiagnostics");
    // A unit not yet engaged is asked for its state when the page opens.
    // (The framework shows a page on the request and again on the
    // terminal's word that it is shown; the request only sets a flag.)
    const std::vector<Bytes> asked = Drain(businessLogic);
    ASSERT_FALSE(asked.empty());
    for (const Bytes& message : asked) {
        EXPECT_EQ(IPCMessage(message.data(), message.size()).Type(), MT_GDR_UI_UPDATE);
        EXPECT_EQ(IPCMessage(message.data(), message.size()).Word(20), std::uint32_t(UI_HELMSURE_ENGAGE));
    }

    // Code 1 comes last on purpose of the order: its text, 1693, is what the quiet codes further
    // down must leave standing. 120 and 0xFFFFFFFF share one text.
    const std::pair<std::uint32_t, std::uint16_t> codes[] = {
        {40, 5568}, {120, 5602}, {0xFFFFFFFFu, 5602}, {82, 7658}, {1, 1693}};
    for (const auto& [code, text] : codes) {
        StatusCode(code);
        Tick200();
        EXPECT_EQ(screen.Variable(4844), text) << code;
    }
    const DateTime now = DateTime::Now();
    EXPECT_EQ(screen.number.at(4916), std::uint32_t(now.GetLocalYear()));
    EXPECT_EQ(screen.number.at(4920), std::uint32_t(now.GetLocalMonth()));

    // Nothing new and a transition that went well leave the last status.
    for (std::uint32_t quiet : {8u, 0u}) {
        StatusCode(quiet);
        // An unchanged text would not show whether the page wrote it again, so the commands
        // themselves are searched for the status field and the six date and time fields.
        const std::vector<Bytes> commands = Tick200();
        EXPECT_EQ(screen.Variable(4844), 1693) << quiet;
        for (std::uint16_t field : {4844, 4914, 4924, 4922, 4920, 4918, 4916})
            EXPECT_FALSE(AnyAddresses(commands, 0xAF, field) || AnyAddresses(commands, 0xA8, field))
                << quiet << " " << field;
    }

    // Engaged or ready units are not asked again.
    Show("KXRecordingDiagnostics");
    Kind(3);
    Drain(businessLogic);
    Show("KXHelmsureDiagnostics");
    EXPECT_TRUE(Drain(businessLogic).empty());
}

TEST_F(SteeringDiagnostics, TheUnitsValuesTheFixAndTheTrackingIcons)
{
    // The values are sent while another page may be in front, so the first draw after Show has to
    // take them from the model and not from a message that arrives later.
    Kind(2);
    Subtype(0, 1);
    Subtype(1, 0);
    Subtype(2, 1);
    Subtype(3, 1);
    Subtype(10, 2);
    Subtype(6, 1);
    Subtype(8, 0);
    Subtype(12, 1);
    TrackingMode(3);
    Show("KXHelmsureDiagnostics");
    EXPECT_EQ(screen.Variable(4883), 5015);
    EXPECT_EQ(screen.Variable(4885), 3799);
    EXPECT_EQ(screen.Variable(4905), 4274);
    EXPECT_EQ(screen.Variable(4895), 2712);
    EXPECT_EQ(screen.Variable(4899), 2708);
    EXPECT_EQ(screen.Variable(4893), 1961);
    // Without GPS the fix's condition and the tracking icons say nothing.
    EXPECT_EQ(screen.Variable(4887), 2708);
    for (std::uint16_t cleared : {4889, 4891, 4907, 4897, 4909, 4911})
        EXPECT_EQ(screen.Variable(cleared), 1247) << cleared;

    Fix fix;
    Publish(&fix);
    ASSERT_EQ(Visible(), Page("KXHelmsureDiagnostics"));
    Tick200();
    EXPECT_EQ(screen.Variable(4887), 2712);
    EXPECT_EQ(screen.Variable(4889), 4419);
    EXPECT_EQ(screen.Variable(4891), 3796);
    EXPECT_EQ(screen.Variable(4907), 2712);
    // Tracking mode 3 was received before the fix, but its icons were held back at 1247. Once a
    // fix is there the stored mode shows, and mode 3 gives 4275 for the three icons.
    for (std::uint16_t icon : {4897, 4909, 4911})
        EXPECT_EQ(screen.Variable(icon), 4275) << icon;

    const struct {
        std::int32_t mode;
        std::uint32_t acquisition, left, right;
        std::array<std::uint16_t, 3> icons;
    } cases[] = {
        {2, 1, 1, 1, {2708, 1247, 1247}}, {5, 1, 0, 0, {2708, 1247, 1247}}, {2, 0, 1, 0, {2712, 2712, 2708}},
        {5, 2, 0, 0, {4275, 4275, 4275}}, {4, 1, 1, 1, {4275, 4275, 4275}}, {0, 0, 1, 1, {1247, 1247, 1247}},
    };
    for (const auto& c : cases) {
        // The model keeps the last value of each subtype, so mode, acquisition and both sides are
        // sent in each round to keep one row from leaking into the next.
        TrackingMode(c.mode);
        Subtype(7, c.acquisition);
        Subtype(13, c.left);
        Subtype(14, c.right);
        Tick200();
        const std::uint16_t shown[3] = {screen.Variable(4897), screen.Variable(4909), screen.Variable(4911)};
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(shown[i], c.icons[i]) << "mode " << c.mode << " acquisition " << c.acquisition << " icon " << i;
    }

    // No steering at all: the page is cleared, its numbers 0.
    StatusCode(40);
    Tick200();
    ASSERT_EQ(screen.Variable(4844), 5568);
    Kind(0);
    Tick200();
    for (std::uint16_t cleared : {4844, 4883, 4885, 4887, 4889, 4891, 4893, 4895, 4905, 4907, 4897})
        EXPECT_EQ(screen.Variable(cleared), 1247) << cleared;
    for (std::uint16_t number : {4914, 4924, 4922, 4920, 4918, 4916})
        EXPECT_EQ(screen.number.at(number), 0u) << number;
}

TEST_F(SteeringDiagnostics, TheSteeringControllerShowsAlsoWhenOnlyItsTypeWasReported)
{
    Show("KXCompQJDiagnostics");
    for (std::uint16_t text : {6165, 6166, 6167})
        EXPECT_EQ(screen.Text(text), "-----") << text;
    for (std::uint16_t variable : {6168, 6171, 6172, 6104, 6064, 6091, 6103})
        EXPECT_EQ(screen.Variable(variable), 1247) << variable;

    // Operator presence by the seat switch, WAS type 1 with its values.
    Offer(CompQJRecord({{3, 1}}));
    Offer(GuidanceUpdate(UI_QJ_SOFTWARE_TYPE, 17));
    // The kit must be absent at this point, so that the values below can be on the page only
    // because the software type 17 was reported.
    ASSERT_FALSE(Main().GetGuidanceCoordinator().GetCompQJDataModel().IsKitPresent());
    Kind(3);
    UnitText(20, "SN0042");
    UnitText(21, "2.13");
    UnitText(22, "HW7");
    Subtype(15, 1);
    Subtype(16, 0);
    Subtype(18, 123);
    StatusCode(40);
    Tick200();
    EXPECT_EQ(screen.Text(6165), "SN0042");
    EXPECT_EQ(screen.Text(6166), "2.13");
    EXPECT_EQ(screen.Text(6167), "HW7");
    EXPECT_EQ(screen.Variable(6168), 5019);
    EXPECT_EQ(screen.Variable(6171), 4964);
    EXPECT_EQ(screen.Variable(6172), 5018);
    EXPECT_EQ(screen.Variable(6104), 5568);
    EXPECT_EQ(screen.Variable(6064), 5896);
    EXPECT_EQ(screen.Variable(6091), 2712);
    EXPECT_EQ(screen.Variable(6103), 2712);
    EXPECT_EQ(screen.number.at(6097), 31u);
    EXPECT_EQ(screen.number.at(6100), 30u);

    // Another presence setting does not use the seat switch.
    Offer(CompQJRecord({{3, 0}, {17, 0}}));
    Tick200();
    EXPECT_EQ(screen.Variable(6172), 2480);
    EXPECT_EQ(screen.Variable(6064), 6067);
    Offer(CompQJRecord({{3, 0}, {17, 9}}));
    Tick200();
    EXPECT_EQ(screen.Variable(6064), 1247);

    // A controller of neither kind: everything cleared.
    Offer(GuidanceUpdate(UI_QJ_SOFTWARE_TYPE, 254));
    Tick200();
    EXPECT_EQ(screen.Text(6165), "-----");
    EXPECT_EQ(screen.Variable(6168), 1247);
    EXPECT_EQ(screen.number.at(6097), 0u);
}

TEST_F(SteeringDiagnostics, TheKitsButtonsTurnItsMotorOnlyWhileSteeringIsNotEngaged)
{
    Show("KXQJUDiagnostics");
    EXPECT_FALSE(screen.enabled.at(KXQJUDiagnostics::kFirstButton));
    EXPECT_FALSE(screen.enabled.at(KXQJUDiagnostics::kSecondButton));
    EXPECT_EQ(screen.Text(4941), "-----");

    SetSteeringUnits(true, false, 0);
    Offer(QJURecord());
    // Kind 4 is the engaged state: the page fills with the unit's values but both buttons stay
    // disabled. Changing to kind 3 further down is what enables them.
    Kind(4);
    UnitText(20, "KT0001");
    Subtype(15, 1);
    Subtype(11, 1);
    StatusCode(40);
    Tick200();
    EXPECT_FALSE(screen.enabled.at(KXQJUDiagnostics::kFirstButton));
    EXPECT_FALSE(screen.enabled.at(KXQJUDiagnostics::kSecondButton));
    EXPECT_EQ(screen.Text(4941), "KT0001");
    EXPECT_EQ(screen.Variable(4953), 4954);
    EXPECT_EQ(screen.Variable(4963), 5018);
    EXPECT_EQ(screen.Variable(4967), 4964);
    EXPECT_EQ(screen.Variable(5026), 5568);
    EXPECT_EQ(screen.Variable(5024), 4273);

    Kind(3);
    Tick200();
    EXPECT_TRUE(screen.enabled.at(KXQJUDiagnostics::kFirstButton));
    EXPECT_TRUE(screen.enabled.at(KXQJUDiagnostics::kSecondButton));
    EXPECT_EQ(screen.Variable(4953), 5019);
    // Emptied here so that the comparisons below can ask for exact contents: nothing after
    // pressing and holding, and a single request after a release, with 1 for the first button and
    // 2 for the second.
    Drain(businessLogic);
    // Pressed and held: nothing; released: the motor command.
    Press(KXQJUDiagnostics::kFirstButton, 1);
    Press(KXQJUDiagnostics::kFirstButton, 2);
    EXPECT_TRUE(Drain(businessLogic).empty());
    Press(KXQJUDiagnostics::kFirstButton, 0);
    EXPECT_EQ(Drain(businessLogic), std::vector<Bytes>{SettingRequest(UI_QJU_TURNMOTORCOMMAND, 1)});
    Press(KXQJUDiagnostics::kSecondButton, 0);
    EXPECT_EQ(Drain(businessLogic), std::vector<Bytes>{SettingRequest(UI_QJU_TURNMOTORCOMMAND, 2)});

    // The kit gone: cleared, the buttons disabled again.
    SetSteeringUnits(false, false);
    Tick200();
    EXPECT_EQ(screen.Text(4941), "-----");
    EXPECT_EQ(screen.Variable(4953), 1247);
    EXPECT_FALSE(screen.enabled.at(KXQJUDiagnostics::kFirstButton));
}

// The steering pages redraw five times a second: only what changed goes.
TEST_F(SteeringDiagnostics, AnUnchangedRefreshSendsNothing)
{
    SetSteeringUnits(true, false, 0);
    Offer(GuidanceUpdate(UI_QJ_SOFTWARE_TYPE, 16));
    Kind(3);
    StatusCode(40);
    Subtype(7, 1);
    TrackingMode(2);
    Fix fix;
    Publish(&fix);
    for (const char* page :
         {"KXHelmsureDiagnostics", "KXCompQJDiagnostics", "KXQJUDiagnostics", "KXSwathControlDiagnostics"}) {
        Show(page);
        // Two ticks let the commands of the first draw go out. With no new message after that, a
        // page that still writes a field in the third round does not compare with what it last
        // sent.
        Tick();
        Tick();
        EXPECT_TRUE(Tick200().empty()) << page;
    }
}

// The section control task's record as it travels.
class SectionControlDiagnostics : public SteeringDiagnostics {
protected:
    void SetOn(bool on)
    {
        Bytes bytes = Message(0x020300D8, 40);
        const std::uint32_t kind = 3, value = on ? 1 : 0;
        std::memcpy(bytes.data() + 20, &kind, 4);
        std::memcpy(bytes.data() + 32, &value, 4);
        Offer(bytes);
    }
    void Send(const BSCDiagnosticsRecord& record)
    {
        std::array<std::uint8_t, BSC_DIAGNOSTICS_MESSAGE_SIZE> message;
        // The record is packed by the real builder, so the tests also run through the wire format.
        // A failing assertion here leaves this helper alone, and the calling test carries on.
        ASSERT_EQ(BSCBuildDiagnosticsMessage(record, message), 0u);
        Offer(Bytes(message.begin(), message.end()));
    }
    static BSCDiagnosticsRecord OneSprayer()
    {
        BSCDiagnosticsRecord record;
        record.valid = 1;
        record.slots[0] = {2, 31, 3, 1, 0};
        record.status[0][0] = 12;
        record.status[0][1] = 0;
        record.status[0][2] = 7;
        record.boundaryCount = 2;
        record.coveredPercent = 40;
        record.taskState = 5;
        record.distance.SetValueWithUnitId(78, "ft", 0.0);
        return record;
    }
};

TEST_F(SectionControlDiagnostics, OneControllerWithItsSections)
{
    SetOn(true);
    BSCDiagnosticsRecord record = OneSprayer();
    Send(record);
    // The wire layout the record travels in: count, then the first slot.
    std::array<std::uint8_t, BSC_DIAGNOSTICS_MESSAGE_SIZE> bytes;
    ASSERT_EQ(BSCBuildDiagnosticsMessage(record, bytes), 0u);
    // The order on the wire differs from the order in the structure. The slot {2, 31, 3, 1, 0} has
    // its section count third, while the message has it last: count 1, then 2, 31, 1, 0 and
    // finally 3 sections.
    ASSERT_EQ(Bytes(bytes.begin() + 20, bytes.begin() + 26), (Bytes{1, 2, 31, 1, 0, 3}));

    Show("KXSwathControlDiagnostics");
    EXPECT_EQ(screen.Variable(6900), 4954);
    EXPECT_TRUE(screen.enabled.at(5537));
    EXPECT_EQ(screen.number.at(5532), 1u);
    EXPECT_EQ(screen.Variable(5538), 2299);
    EXPECT_EQ(screen.Variable(5540), 1247);
    EXPECT_EQ(screen.Variable(5501), 5550);
    EXPECT_EQ(screen.Variable(5527), 2712);
    EXPECT_EQ(screen.number.at(5504), 3u);
    EXPECT_EQ(screen.Text(5520), "2 0 7 ");
    EXPECT_EQ(screen.number.at(5508), 2u);
    EXPECT_EQ(screen.number.at(5519), 40u);
    EXPECT_EQ(screen.Variable(5533), 5559);

    const struct {
        std::uint8_t model, sections;
        std::uint32_t state;
        std::uint16_t modelVariable;
        std::string modelText, states;
        std::uint16_t icon;
    } cases[] = {
        {35, 0, 9, 1247, "", "", 1247},
        {2, 3, 0x100, 0xFFFF, "MC02", "2 0 7 ", 5555},
        {0, 1, 8, 0xFFFF, "-----", "2 ", 5562},
        {1, 2, 1, 1247, "", "2 0 ", 5554},
    };
    // The record is reused, so the stored states 12, 0 and 7 remain and the section count decides
    // how many appear: 2 sections give "2 0 ". State 0x100 is reduced to its low byte 0 and gives
    // 5555, while state 9 has no icon and shows 1247. A model shown as text leaves the variable at
    // 0xFFFF.
    for (const auto& c : cases) {
        record.slots[0].subType = c.model;
        record.slots[0].sectionCount = c.sections;
        record.taskState = c.state;
        Send(record);
        Tick();
        EXPECT_EQ(screen.Variable(5501), c.modelVariable) << int(c.model);
        if (!c.modelText.empty()) {
            EXPECT_EQ(screen.Text(5501), c.modelText) << int(c.model);
        }
        EXPECT_EQ(screen.Text(5520), c.states) << int(c.sections);
        EXPECT_EQ(screen.Variable(5533), c.icon) << c.state;
    }

    // More sections than the record holds show the 64 it holds.
    record.slots[0].sectionCount = 70;
    // The section number is shown as reported, 70, but the states end at the 64th. Its value 19
    // appears as the digit 9.
    record.status[0][63] = 19;
    Send(record);
    Tick();
    EXPECT_EQ(screen.number.at(5504), 70u);
    ASSERT_EQ(screen.Text(5520).size(), 128u);
    EXPECT_EQ(screen.Text(5520).substr(124), "0 9 ");
}

TEST_F(SectionControlDiagnostics, TheChosenControllerAtTheNextRefreshAndNothingWhileOff)
{
    BSCDiagnosticsRecord record = OneSprayer();
    record.valid = 2;
    record.slots[1] = {3, 30, 5, 0, 0};
    record.status[1][4] = 33;
    record.distance.SetValueWithUnitId(78, "ft", 25.0);
    Send(record);
    Show("KXSwathControlDiagnostics");
    // Section control off: nothing of the record, the list disabled.
    EXPECT_EQ(screen.Variable(6900), 6967);
    EXPECT_FALSE(screen.enabled.at(5537));
    EXPECT_EQ(screen.number.at(5532), 0u);
    EXPECT_EQ(screen.Variable(5538), 1247);
    EXPECT_EQ(screen.Text(5520), "-----");
    EXPECT_EQ(screen.number.at(5535), 0u);
    EXPECT_NE(screen.Variable(5511), 0xFFFF);

    // The record is not sent again. It was received while section control was off and has to be
    // kept, so that switching on is enough to show it at the next tick.
    SetOn(true);
    Tick();
    EXPECT_EQ(screen.Variable(6900), 4954);
    EXPECT_TRUE(screen.enabled.at(5537));
    EXPECT_EQ(screen.Variable(5538), 2299);
    EXPECT_EQ(screen.Variable(5540), 2302);
    EXPECT_EQ(screen.number.at(5504), 3u);
    EXPECT_NE(screen.number.at(5535), 0u);

    Route({0x05, std::uint8_t(5537), std::uint8_t(5537 >> 8), 0xFF, 1, 0, 0, 0});
    Pump();
    screen.Apply(sent);
    sent.clear();
    // The choice of the second entry has been taken in, but the page still shows the first
    // controller's 3 sections; the following tick redraws it with the second one's 5.
    EXPECT_EQ(screen.number.at(5504), 3u);
    Tick();
    EXPECT_EQ(screen.number.at(5504), 5u);
    EXPECT_EQ(screen.Variable(5501), 5549);
    EXPECT_EQ(screen.Variable(5527), 2708);
    // Just the fifth state of the second slot was set, to 33, so four zeros are followed by its
    // last digit, 3.
    EXPECT_EQ(screen.Text(5520), "0 0 0 0 3 ");

    SetOn(false);
    Tick();
    EXPECT_FALSE(screen.enabled.at(5537));
    EXPECT_EQ(screen.Variable(5501), 1247);
    EXPECT_EQ(screen.number.at(5504), 0u);
    EXPECT_EQ(screen.number.at(5535), 0u);
    EXPECT_NE(screen.Variable(5511), 0xFFFF);
}

// The calibration pages' shared cancel key.
class CalibrationCancel : public SteeringDiagnostics {
protected:
    KXCompQJDataModel& CompQJ() { return Main().GetGuidanceCoordinator().GetCompQJDataModel(); }
    void OpenSensorStep()
    {
        // The software type and the record have to arrive before the calibration is started. The
        // key on the status page then leads to the first sensor page, and the queue is emptied so
        // that Commands reports what the test itself causes.
        Offer(GuidanceUpdate(UI_QJ_SOFTWARE_TYPE, 16));
        Offer(CompQJRecord());
        CompQJ().StartCalibration();
        Update();
        Release(KXCompQJCalibrationStatus::kWASKey);
        Update();
        ASSERT_EQ(Visible(), Page("KXCompQJWASCalibration1"));
        Drain(businessLogic);
    }
    std::vector<Bytes> Commands()
    {
        std::vector<Bytes> commands;
        // Draining takes the whole queue, so messages of other types are lost to later calls as
        // well. The drained vector lives as long as the loop, which allows the wanted messages to
        // be moved out of it.
        for (Bytes& m : Drain(businessLogic))
            if (IPCMessage(m.data(), m.size()).Type() == 0x02030096)
                commands.push_back(std::move(m));
        return commands;
    }
};

TEST_F(CalibrationCancel, WithNothingRunningItSendsNothingAndShowsTheStatusPage)
{
    OpenSensorStep();
    ASSERT_FALSE(CompQJ().IsCommandOutstanding());
    Release(KXCompQJCalibrationPage::kCancelKey);
    Update();
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(Visible(), Page("KXCompQJCalibrationStatus"));
}

TEST_F(CalibrationCancel, WhileOneRunsItSendsTheStopAndResetsTheModel)
{
    OpenSensorStep();
    Release(KXCompQJCalibrationPage::kNextKey);
    Update();
    // This check also consumes the start command, so the next call to Commands can hold the stop
    // alone.
    ASSERT_EQ(Commands().size(), 1u);
    ASSERT_TRUE(CompQJ().IsCommandOutstanding());
    ASSERT_TRUE(CompQJ().IsCalibrationInProgress());
    Release(KXCompQJCalibrationPage::kCancelKey);
    Update();
    const std::vector<Bytes> stop = Commands();
    ASSERT_EQ(stop.size(), 1u);
    ASSERT_EQ(stop[0].size(), 36u);
    const std::uint32_t type = 0x02030096, length = 36;
    EXPECT_EQ(std::memcmp(stop[0].data(), &type, 4), 0);
    EXPECT_EQ(std::memcmp(stop[0].data() + 4, &length, 4), 0);
    // The stop is a message of 36 bytes, 20 of header and 16 of body, and the zeros in the whole
    // body are what sets it apart from a command that starts something.
    EXPECT_EQ(Bytes(stop[0].begin() + 20, stop[0].end()), Bytes(16, 0));
    EXPECT_FALSE(CompQJ().IsCommandOutstanding());
    EXPECT_FALSE(CompQJ().IsCalibrationInProgress());
    EXPECT_EQ(Visible(), Page("KXCompQJCalibrationStatus"));
}

}  // namespace
