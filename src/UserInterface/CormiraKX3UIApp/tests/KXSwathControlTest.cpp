#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "FieldTestSupport.hpp"
#include "UIAppFixture.hpp"

using namespace uiapp_test;

namespace {

using Widget = KXSwathControlIndicator::Widget;

constexpr std::uint32_t kFromTask = 0x020300D8;
constexpr std::uint32_t kToTask = 0x020300D9;

class SwathControl : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        task = NamedQueue("FdBSCQ");
        Drain(task);
        Create();
    }
    void TearDown() override
    {
        Drain(task);
        UIApp::TearDown();
    }
    KXSwathControlCoordinator& Swath() { return Main().GetSwathControlCoordinator(); }
    KXSwathControlIndicator& Indicator() { return Swath().GetIndicator(); }

    static Bytes Report(std::uint32_t kind, std::uint32_t value = 0, std::uint32_t length = 40)
    {
        Bytes bytes = Message(kFromTask, length);
        std::memcpy(bytes.data() + 20, &kind, 4);
        if (length >= 36)
            std::memcpy(bytes.data() + 32, &value, 4);
        return bytes;
    }
    // A layout with the edges given; the record is sized for `count` edges
    // unless `edgesHeld` says how many it really holds.
    static Bytes Layout(std::int32_t type, std::int32_t subType, std::int32_t count, std::int32_t tanks,
                        const std::vector<std::uint16_t>& edges = {}, int edgesHeld = -1)
    {
        const std::size_t held = edgesHeld >= 0 ? std::size_t(edgesHeld) : std::size_t(count);
        Bytes bytes = Message(kFromTask, static_cast<std::uint32_t>(60 + 2 * held));
        const std::int32_t total = edges.empty() ? 0 : edges.back();
        const std::int32_t fields[] = {0, type, subType, count, tanks, total};
        std::memcpy(bytes.data() + 20, &fields[0], 4);
        std::memcpy(bytes.data() + 40, &fields[1], 20);
        for (std::size_t i = 0; i < edges.size() && i < held; ++i)
            std::memcpy(bytes.data() + 60 + 2 * i, &edges[i], 2);
        return bytes;
    }
    static Bytes LookAheadTimes(double on, double off)
    {
        Bytes bytes = Message(kFromTask, 56);
        const std::uint32_t kind = 1;
        std::memcpy(bytes.data() + 20, &kind, 4);
        std::memcpy(bytes.data() + 40, &on, 8);
        std::memcpy(bytes.data() + 48, &off, 8);
        return bytes;
    }
    int Post(const Bytes& bytes) { return Swath().ProcessMessage(IPCMessage(bytes.data(), bytes.size())); }
    void SetOn(bool on) { Offer(Report(3, on ? 1 : 0)); }

    struct Request {
        std::uint32_t kind;
        Bytes bytes;
    };
    std::vector<Request> Requests()
    {
        std::vector<Request> out;
        for (Bytes& m : Drain(task)) {
            std::uint32_t type = 0, length = 0, kind = 0;
            std::memcpy(&type, m.data(), 4);
            std::memcpy(&length, m.data() + 4, 4);
            EXPECT_EQ(type, kToTask);
            EXPECT_EQ(length, m.size());
            std::memcpy(&kind, m.data() + 20, 4);
            out.push_back({kind, std::move(m)});
        }
        return out;
    }

    std::uint32_t task = 0;
};

TEST_F(SwathControl, TheImplementChoosesTheIndicatorWidget)
{
    struct Case {
        const char* what;
        std::int32_t type, subType, count, tanks;
        bool on;
        Widget widget;
        std::int32_t perTank;
    };
    const Case cases[] = {
        {"sprayer", 3, 0, 16, 0, true, Widget::Sprayer, 16},
        {"second sprayer type", 13, 0, 4, 0, true, Widget::Sprayer, 4},
        {"sprayer while section control is off", 3, 0, 16, 0, false, Widget::Off, 0},
        {"20 sections without tanks", 3, 0, 20, 0, true, Widget::Off, 0},
        {"air cart, 20 sections on 3 tanks", 7, 0, 20, 3, true, Widget::AirCart, 6},
        {"spreader", 4, 0, 5, 0, true, Widget::Spreader, 5},
        {"planter", 5, 0, 3, 0, true, Widget::Planter, 3},
        {"second planter type", 12, 0, 3, 0, true, Widget::Planter, 3},
        {"type 16, sub-type 34", 16, 34, 3, 0, true, Widget::Planter, 3},
        {"type 16, another sub-type", 16, 1, 3, 0, true, Widget::Sprayer, 3},
        {"unknown type", 9, 0, 3, 0, true, Widget::Off, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetOn(c.on);
        Offer(Layout(c.type, c.subType, c.count, c.tanks));
        EXPECT_EQ(Indicator().GetCurrentWidget(), c.widget);
        if (c.widget != Widget::Off) {
            EXPECT_EQ(Indicator().GetSectionsPerTank(), c.perTank);
        }
        // Put the layout back so the next case is a change.
        Offer(Layout(0, 0, 0, 0));
    }
}

TEST_F(SwathControl, OnlyAChangedLayoutRebuildsTheIndicator)
{
    SetOn(true);
    const Bytes planter = Layout(5, 0, 3, 0, {8, 16, 24});
    Offer(planter);
    ASSERT_EQ(Indicator().GetCurrentWidget(), Widget::Planter);
    EXPECT_EQ(Indicator().GetTotal(), 24);
    EXPECT_EQ(Indicator().GetEdges()[2], 24);
    Offer(Report(9, 0b101));
    const std::uint32_t selections = Indicator().GetSelections();

    Offer(planter);
    EXPECT_EQ(Indicator().GetSelections(), selections);
    EXPECT_EQ(Indicator().GetArmedSections(), 0b101u);

    // Same count, one edge moved: a rebuild, and the rebuilt widget shows
    // every section off until the task reports again.
    Offer(Layout(5, 0, 3, 0, {8, 17, 24}));
    EXPECT_EQ(Indicator().GetSelections(), selections + 1);
    EXPECT_EQ(Swath().GetSectionEdges()[1], 17);
    EXPECT_EQ(Indicator().GetArmedSections(), 0u);
}

TEST_F(SwathControl, MoreThanSixteenSectionsKeepNoEdges)
{
    SetOn(true);
    Offer(Layout(5, 0, 4, 0, {1, 2, 3, 4}));
    for (std::int32_t count : {17, 40, 64}) {
        SCOPED_TRACE(count);
        std::vector<std::uint16_t> edges(std::size_t(count), 7);
        EXPECT_EQ(Post(Layout(5, 0, count, 0, edges)), 1);
        EXPECT_EQ(Swath().GetSectionCount(), count);
        EXPECT_EQ(Swath().GetSectionEdges(), KXSwathControlIndicator::Edges{});
    }
}

TEST_F(SwathControl, ALayoutShorterThanItsCountChangesNothing)
{
    SetOn(true);
    Offer(Layout(3, 0, 4, 0, {1, 2, 3, 4}));
    const std::uint32_t selections = Indicator().GetSelections();
    for (const Bytes& bad : {Layout(5, 0, 8, 0, {1, 2, 3, 4, 5, 6, 7, 8}, 7), Layout(7, 0, 64, 2, {}, 16),
                             Layout(7, 0, 1000, 2, {}, 63), Bytes(Report(0, 0, 59))}) {
        EXPECT_EQ(Post(bad), 1);
        EXPECT_EQ(Swath().GetImplementType(), 3);
        EXPECT_EQ(Swath().GetSectionCount(), 4);
        EXPECT_EQ(Indicator().GetSelections(), selections);
    }
}

TEST_F(SwathControl, TheOnOffReportSetsTheIconTheMessageAndTheWidget)
{
    // What the left map's section control text was pointed at last.
    const auto sectionControlText = [&] {
        Pump();
        std::uint32_t variable = 0xFFFF;
        for (const Bytes& c : sent)
            if (c.size() == 8 && c[0] == 0xAF && Addresses(c, 6292) && c[3] == 6)
                variable = std::uint32_t(c[4] | c[5] << 8);
        sent.clear();
        return variable;
    };
    KXGuidanceMessageControl& messages = Main().GetGuidanceCoordinator().GetMessageControl();
    Offer(Layout(3, 0, 8, 0));
    ASSERT_EQ(Indicator().GetCurrentWidget(), Widget::Off);

    // A report of the state already kept changes nothing.
    const std::uint32_t selections = Indicator().GetSelections();
    SetOn(false);
    EXPECT_EQ(Indicator().GetSelections(), selections);
    EXPECT_EQ(sectionControlText(), 0xFFFFu);

    SetOn(true);
    EXPECT_TRUE(Swath().IsStatusFlagSet());
    EXPECT_EQ(Indicator().GetCurrentWidget(), Widget::Sprayer);
    EXPECT_EQ(sectionControlText(), 5018u);
    EXPECT_EQ(messages.GetOnScreenText(), 5912);

    SetOn(false);
    EXPECT_EQ(Indicator().GetCurrentWidget(), Widget::Off);
    EXPECT_EQ(sectionControlText(), 4964u);
    EXPECT_EQ(messages.GetOnScreenText(), 1472);
}

TEST_F(SwathControl, TheToggleAsksForTheOppositeOfTheLastReport)
{
    ASSERT_TRUE(Swath().ToggleSwathControl());
    SetOn(true);
    ASSERT_TRUE(Swath().ToggleSwathControl());
    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 2u);
    for (const Request& r : sent) {
        EXPECT_EQ(r.kind, 3u);
        ASSERT_EQ(r.bytes.size(), 40u);
    }
    EXPECT_EQ(sent[0].bytes[32], 1);
    EXPECT_EQ(sent[1].bytes[32], 0);
    // The request alone changes nothing here: the task reports the result.
    EXPECT_TRUE(Swath().IsStatusFlagSet());
}

TEST_F(SwathControl, TheDistanceFromTheFieldRaisesOneWarningAtATime)
{
    Offer(Report(12, 1));
    EXPECT_EQ(Visible(), Page("SwathControlApproachingTooFarFromFieldAlarm"));
    Offer(Report(12, 2));
    EXPECT_EQ(Visible(), Page("SwathControlTooFarFromFieldAlarm"));
    // Back inside, the shown warning waits for the operator.
    Offer(Report(12, 0));
    EXPECT_EQ(Visible(), Page("SwathControlTooFarFromFieldAlarm"));
    MaskManagerCloseWarning("SwathControlTooFarFromFieldAlarm");
    Pump();
    EXPECT_NE(Visible(), Page("SwathControlApproachingTooFarFromFieldAlarm"));
    EXPECT_NE(Visible(), Page("SwathControlTooFarFromFieldAlarm"));

    for (const auto& [kind, page] :
         {std::pair{13u, "UnsupportedOperationAlarm"}, std::pair{14u, "UnsupportedImplementAlarm"}}) {
        SCOPED_TRACE(page);
        MaskManagerCloseAllPopupsAndWarnings();
        Offer(Report(kind));
        EXPECT_EQ(Visible(), Page(page));
    }
}

TEST_F(SwathControl, ReportsAreKeptAndUnknownKindsIgnored)
{
    EXPECT_EQ(Post(LookAheadTimes(1.5, 0.75)), 1);
    EXPECT_EQ(Swath().GetTurnOnLookAheadTime(), 1.5);
    EXPECT_EQ(Swath().GetTurnOffLookAheadTime(), 0.75);

    EXPECT_EQ(Post(Report(4, 10)), 1);
    EXPECT_EQ(Post(Report(5, 20)), 1);
    EXPECT_EQ(Post(Report(6, 100)), 1);
    EXPECT_EQ(Post(Report(9, 0x0000FFFF)), 1);
    EXPECT_EQ(Post(Report(10, 0x5555)), 1);
    EXPECT_EQ(Swath().GetExteriorBoundaryOverlap(), 10);
    EXPECT_EQ(Swath().GetInteriorBoundaryOverlap(), 20);
    EXPECT_EQ(Swath().GetCoverageOverlap(), 100);
    EXPECT_EQ(Indicator().GetArmedSections(), 0xFFFFu);
    EXPECT_EQ(Indicator().GetApplyingSections(), 0x5555u);

    for (std::uint32_t kind : {2u, 7u, 8u, 11u, 15u, 0xFFFFFFFFu})
        EXPECT_EQ(Post(Report(kind, 1)), 0) << kind;
    EXPECT_EQ(Swath().ProcessMessage(IPCMessage(nullptr, 0)), 0);
    EXPECT_EQ(Swath().GetCoverageOverlap(), 100);
}

TEST_F(SwathControl, TheSettingsAndClearRequestsCarryTheirFields)
{
    ASSERT_TRUE(Swath().SendLookAheadTimes(2.25, 0.5));
    ASSERT_TRUE(Swath().SendExteriorBoundaryOverlap(45));
    ASSERT_TRUE(Swath().SendInteriorBoundaryOverlap(255));
    ASSERT_TRUE(Swath().SendCoverageOverlap(256));
    const std::uint8_t id[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_TRUE(Swath().ClearMap(3, BDC_ERID(id)));

    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 5u);
    double on = 0, off = 0;
    ASSERT_EQ(sent[0].bytes.size(), 56u);
    EXPECT_EQ(sent[0].kind, 1u);
    std::memcpy(&on, sent[0].bytes.data() + 40, 8);
    std::memcpy(&off, sent[0].bytes.data() + 48, 8);
    EXPECT_EQ(on, 2.25);
    EXPECT_EQ(off, 0.5);

    const std::pair<std::uint32_t, std::uint32_t> overlaps[] = {{4, 45}, {5, 255}, {6, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        const Bytes& m = sent[1 + i].bytes;
        ASSERT_EQ(m.size(), 40u);
        std::uint32_t value = 0;
        std::memcpy(&value, m.data() + 32, 4);
        EXPECT_EQ(sent[1 + i].kind, overlaps[i].first);
        EXPECT_EQ(value, overlaps[i].second);
    }

    const Bytes& clear = sent[4].bytes;
    ASSERT_EQ(clear.size(), 64u);
    EXPECT_EQ(sent[4].kind, 2u);
    std::int32_t kind = 0;
    std::memcpy(&kind, clear.data() + 40, 4);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(0, std::memcmp(clear.data() + 44, id, 16));
    EXPECT_TRUE(std::all_of(clear.begin() + 60, clear.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(SwathControl, TheSettingsPagePicturesEachOverlapToTheNearestTenth)
{
    struct Case {
        std::uint16_t input;
        std::uint32_t typed;
        std::uint16_t pointer;
        std::uint16_t picture;
        std::uint32_t kind;
        std::uint32_t sent;
    };
    const Case cases[] = {
        {3081, 44, 3076, 3050, 6, 44},
        {3081, 45, 3076, 3051, 6, 45},
        {3081, 100, 3076, 3077, 6, 100},
        {3081, 0, 3076, 3046, 6, 0},
        // More than a byte holds is no overlap at all.
        {3081, 300, 3076, 3046, 6, 0},
        {3059, 100, 3034, 3035, 4, 100},
        {3059, 14, 3034, 3037, 4, 14},
        {3078, 95, 3068, 3035, 5, 95},
        {3078, 4, 3068, 3036, 5, 4},
    };
    MaskManagerShowPage("KXSwathControlSettings");
    Pump();
    ASSERT_EQ(Visible(), Page("KXSwathControlSettings"));
    Requests();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input << " " << c.typed);
        // From a value far off, so that the picture changes.
        Route(uisupport_test::NumberChange(c.input, c.typed >= 50 && c.typed < 256 ? 0 : 100));
        sent.clear();
        Requests();
        Route(uisupport_test::NumberChange(c.input, c.typed));
        EXPECT_NE(std::find(sent.begin(), sent.end(), uisupport_test::Numeric(c.pointer, c.picture)), sent.end());
        const std::vector<Request> requests = Requests();
        ASSERT_EQ(requests.size(), 1u);
        std::uint32_t value = 0;
        std::memcpy(&value, requests[0].bytes.data() + 32, 4);
        EXPECT_EQ(requests[0].kind, c.kind);
        EXPECT_EQ(value, c.sent);
    }
}

TEST_F(SwathControl, TheSettingsPageShowsTheReportedValuesAndSendsBothTimes)
{
    Offer(LookAheadTimes(2.5, 1.0));
    Offer(Report(4, 20));
    Offer(Report(5, 0));
    Offer(Report(6, 44));
    sent.clear();
    MaskManagerShowPage("KXSwathControlSettings");
    Pump();
    for (const Bytes& shown : {uisupport_test::Numeric(3087, 25), uisupport_test::Numeric(3093, 10),
                               uisupport_test::Numeric(3059, 20), uisupport_test::Numeric(3034, 3038),
                               uisupport_test::Numeric(3068, 3036), uisupport_test::Numeric(3076, 3050)})
        EXPECT_NE(std::find(sent.begin(), sent.end(), shown), sent.end()) << ::testing::PrintToString(shown);

    // A new turn-off time goes with the turn-on time the page shows.
    Requests();
    Route(uisupport_test::NumberChange(3093, 30));
    const std::vector<Request> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].bytes.size(), 56u);
    double turnOn = 0, turnOff = 0;
    std::memcpy(&turnOn, requests[0].bytes.data() + 40, 8);
    std::memcpy(&turnOff, requests[0].bytes.data() + 48, 8);
    EXPECT_EQ(requests[0].kind, 1u);
    EXPECT_DOUBLE_EQ(turnOn, 2.5);
    EXPECT_DOUBLE_EQ(turnOff, 3.0);
    // Not echoed yet: the page keeps what was typed, the coordinator what
    // the task reported.
    EXPECT_EQ(Swath().GetTurnOffLookAheadTime(), 1.0);
    EXPECT_DOUBLE_EQ(Swath().GetSettingsPage().GetTurnOffTime(), 3.0);
}

TEST_F(SwathControl, TheSettingsHelpLeadsThroughBothStepsAndBack)
{
    EXPECT_TRUE(std::find(created.begin(), created.end(), uisupport_test::ShowHide(7570, true)) != created.end());
    struct Step {
        std::uint16_t button, onMask;
        const char* leadsTo;
    };
    const Step steps[] = {
        // The settings soft keys' section control key, on whatever page.
        {5579, 0xFFFF, "KXSwathControlSettings"},
        {7571, 3025, "KXSwathControlSettingsHelp1"},
        {4025, 7572, "KXSwathControlSettingsHelp2"},
        {4024, 7578, "KXSwathControlSettingsHelp1"},
        {4025, 7572, "KXSwathControlSettingsHelp2"},
        {1143, 7578, "KXSwathControlSettings"},
        {7571, 3025, "KXSwathControlSettingsHelp1"},
        {1143, 7572, "KXSwathControlSettings"},
        // The shared accept elsewhere is not the help's.
        {1143, 3938, "KXSwathControlSettings"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.button << " on " << step.onMask);
        Route(uisupport_test::ButtonActivation(step.button, 0, step.onMask));
        EXPECT_EQ(Visible(), Page(step.leadsTo));
    }
}

}  // namespace
