#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwGuidanceView.hpp"
#include "KXD4/FwLightbar.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwNav.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/IO_NRV.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kClient = 0x30;
constexpr std::uint8_t kKeyB = kKeyA + 1;
constexpr std::uint8_t kKeyC = kKeyA + 2;
constexpr std::uint8_t kKeyD = kKeyA + 3;
constexpr std::uint8_t kKeyE = kKeyA + 4;

struct Sent {
    std::uint32_t pgn;
    std::uint8_t destination;
    Bytes data;
};

class GuidanceViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OSWrapperInit();
        eeImage.fill(0);
        NRVReset();
        FwReset();
        RingsResetAll();
        CmdReset();
        GpsReset();
        RunQueueReset();
        LightbarReset();
        GuidanceReset();
        GuidanceViewReset();
        NavReset();
        ModesResetAll();
        NodesResetAll();
        Nodes().pageOwner = kNoAddress;
        Fw().machineType = 0x31;
        Fw().mode = 3;
        Fw().modePrevious = 3;
        Gps().fix.quality = '3';
        Gps().fix.differential = '2';
        Rings().addressClaimed = true;
    }

    // The frames waiting in the transmit ring, oldest first; the ring is emptied.
    static std::vector<Sent> TakeSent()
    {
        std::vector<Sent> out;
        while (const std::uint8_t* r = TxPeek()) {
            CanOutgoing frame;
            if (CanDecodeRecord(r, frame))
                out.push_back({frame.pgn, frame.destination, Bytes(frame.data, frame.data + frame.length)});
            TxPop();
        }
        return out;
    }
    static int StatusBroadcasts(const std::vector<Sent>& sent, std::uint8_t state)
    {
        int n = 0;
        for (const Sent& s : sent)
            n += (s.pgn & 0xFFFF) == 0xFFFA && s.data.size() == 8 && s.data[0] == 2 && s.data[1] == 36 &&
                         s.data[2] == (state | 0xFC)
                     ? 1
                     : 0;
        return n;
    }
    static int Ownership(const std::vector<Sent>& sent, std::uint8_t x)
    {
        int n = 0;
        for (const Sent& s : sent)
            n += s.destination == kClient && s.data == Bytes{0x05, x} ? 1 : 0;
        return n;
    }
    // Every record of the local queue, oldest first; the queue is emptied.
    static std::vector<Bytes> TakeRecords()
    {
        std::vector<Bytes> out;
        for (int guard = 0; guard < 2000; ++guard) {
            const std::uint8_t* r = CmdLocalPeek();
            if (r == nullptr)
                break;
            if (r[0] != 0)
                out.emplace_back(r, r + r[1] + 2);
            CmdLocalConsume();
        }
        return out;
    }
    static bool Has(const std::vector<Bytes>& records, const Bytes& want)
    {
        for (const Bytes& r : records)
            if (r == want)
                return true;
        return false;
    }
    static std::vector<std::uint8_t> QueuedElements()
    {
        std::vector<std::uint8_t> out;
        RunQueueState& q = RunQueue();
        for (std::uint8_t i = 0, at = q.tail; i < q.count; ++i, at = static_cast<std::uint8_t>((at + 1) % kRunQueueSlots))
            out.push_back(q.queue[at]);
        return out;
    }
    static bool Queued(std::uint8_t element)
    {
        for (std::uint8_t e : QueuedElements())
            if (e == element)
                return true;
        return false;
    }
    // The view as it stands once the display's own page is up.
    static void OpenView()
    {
        Fw().mode = 4;
        Fw().modePrevious = 4;
        Nodes().pageOwner = kOwnSource;
        Fw().guidanceView = true;
    }
    // Travel heading and line heading giving the angle a (tenths) of the view.
    static void Angle(std::int32_t a)
    {
        Guidance().gDesiredHeadingTenths = 0;
        Gps().smoothedHeading = static_cast<float>(a - 900) / 10.0F;
    }
    static void Key(std::uint8_t key)
    {
        GuidanceKeyPost(key);
        GuidanceKeyStep();
        GuidanceView().key = 0;
    }
};

TEST_F(GuidanceViewTest, OffLineWithoutAPageOpensTheViewUnlessTheKeyIsAbOrC)
{
    struct Case {
        std::uint8_t key;
        bool opens;
    };
    for (const Case c : {Case{0, true}, Case{kKeyD, true}, Case{kKeyA, false}, Case{kKeyB, false}, Case{kKeyC, false}}) {
        SCOPED_TRACE(int(c.key));
        SetUp();
        Gps().offLineFlag = true;
        Key(c.key);
        EXPECT_EQ(Fw().guidanceView, c.opens);
        const std::vector<Sent> sent = TakeSent();
        EXPECT_EQ(StatusBroadcasts(sent, 1), c.opens ? 1 : 0);
        const std::vector<Bytes> records = TakeRecords();
        // The own node takes the screen; B takes it for the navigation page.
        EXPECT_EQ(Has(records, {kOwnSource, 3, 0x10, 8, 1}), c.opens || c.key == kKeyB);
    }
    // On line nothing opens.
    SetUp();
    Key(0);
    EXPECT_FALSE(Fw().guidanceView);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(GuidanceViewTest, TheViewsFrameFollowsTheModeThatClearedItsLayer)
{
    Gps().offLineFlag = true;
    Key(0);
    ASSERT_TRUE(Fw().guidanceView);
    EXPECT_FALSE(Queued(12)) << "drawn before the mode change would be cleared with the layer";
    Fw().mode = 4;
    Nodes().pageOwner = kOwnSource;
    GuidanceOwnPageStep(0);
    EXPECT_TRUE(Queued(12));
    EXPECT_EQ(Nodes().viewMarker, 1u);
}

TEST_F(GuidanceViewTest, TheOwnPageTakenByAGuidancePageDrawingIsTheKeyPage)
{
    Fw().mode = 4;
    Nodes().pageOwner = kOwnSource;
    Lightbar().cursorPage = 98;
    GuidanceOwnPageEntered();
    EXPECT_TRUE(RunQueue().in.guidancePageActive);
    EXPECT_EQ(Lightbar().cursorPage, 0) << "no erase through the vehicle symbol";
    EXPECT_TRUE(Queued(5)) << "its frame again after the layer was cleared";
    EXPECT_TRUE(Queued(6));
    // Each guidance step redraws its GPS status as the fix changes.
    RunQueueReset();
    RunQueue().in.guidancePageActive = true;
    RunQueue().gpsShownFix = '2';
    Gps().fix.quality = '3';
    GuidanceKeyStep();
    EXPECT_TRUE(Queued(6));
    // S, I or R end it, and a view open over it.
    Fw().guidanceView = true;
    TakeSent();
    GuidanceOwnPageEnded();
    EXPECT_FALSE(RunQueue().in.guidancePageActive);
    EXPECT_FALSE(Fw().guidanceView);
    EXPECT_EQ(StatusBroadcasts(TakeSent(), 0), 1);
}

TEST_F(GuidanceViewTest, TheCloseExchangeWithTheOwnerDecidesTheRequest)
{
    enum class Answer { Agrees, Refuses, Silent };
    for (const Answer answer : {Answer::Agrees, Answer::Refuses, Answer::Silent}) {
        SCOPED_TRACE(int(answer));
        SetUp();
        Nodes().pageOwner = kClient;
        Gps().offLineFlag = true;
        Key(0);
        std::vector<Sent> sent = TakeSent();
        EXPECT_EQ(Ownership(sent, 2), 1) << "please release";
        EXPECT_FALSE(Fw().guidanceView);
        // No answer yet: nothing more.
        Key(0);
        EXPECT_TRUE(TakeSent().empty());
        if (answer == Answer::Agrees)
            Modes().answer = 1;
        else if (answer == Answer::Refuses)
            Modes().answer = 2;
        else
            NRV().frameCounter = static_cast<std::uint16_t>(NRV().frameCounter + kReleaseFrames);
        Key(0);
        sent = TakeSent();
        if (answer == Answer::Refuses) {
            EXPECT_FALSE(Fw().guidanceView);
            EXPECT_FALSE(Gps().offLineFlag) << "a refusal drops the request";
            EXPECT_EQ(Nodes().pageOwner, kClient);
            EXPECT_EQ(Ownership(sent, 3), 0);
            // Until the machine is off line again nobody is asked.
            Key(0);
            EXPECT_TRUE(TakeSent().empty());
        } else {
            EXPECT_EQ(Ownership(sent, 3), 1) << "closed";
            EXPECT_EQ(Nodes().pageOwner, kNoAddress);
            EXPECT_TRUE(Fw().guidanceView);
            EXPECT_EQ(StatusBroadcasts(sent, 1), 1);
        }
    }
}

TEST_F(GuidanceViewTest, TheViewClosesOnGOnLosingTheDifferentialAndWhenTheLineRunsAcross)
{
    enum class Cause { None, KeyG, NoDifferential, Across };
    for (const bool keyPage : {false, true}) {
        for (const Cause cause : {Cause::None, Cause::KeyG, Cause::NoDifferential, Cause::Across}) {
            SCOPED_TRACE(int(cause) + 10 * keyPage);
            SetUp();
            OpenView();
            RunQueue().in.guidancePageActive = keyPage;
            Gps().offLineFlag = true;
            // Driving square to the line; across it s reaches 1024.
            Angle(cause == Cause::Across ? 900 : 1800);
            if (cause == Cause::NoDifferential)
                Gps().fix.differential = '1';
            GuidanceKeyPost(cause == Cause::KeyG ? kKeyG : 0);
            GuidanceViewDraw();
            const bool closed = cause != Cause::None;
            EXPECT_EQ(Fw().guidanceView, !closed);
            EXPECT_FALSE(Gps().offLineFlag) << "each pass clears the off-line flag";
            const std::vector<Sent> sent = TakeSent();
            EXPECT_EQ(StatusBroadcasts(sent, 0), closed ? 1 : 0);
            const std::vector<Bytes> records = TakeRecords();
            EXPECT_EQ(Has(records, {kOwnSource, 2, 0x07, 0}), closed && !keyPage);
            EXPECT_EQ(Queued(5), closed && keyPage) << "the key page's frame comes back";
        }
    }
}

TEST_F(GuidanceViewTest, TheLineIsVerticalAtTheCrossTrackWhileSquareToTheMachine)
{
    struct Case {
        std::int32_t o;
        bool drawn;
    };
    for (const Case c : {Case{0, true}, Case{-50, true}, Case{93, true}, Case{94, false}, Case{-93, true},
                         Case{-94, false}}) {
        SCOPED_TRACE(c.o);
        GuidanceViewLine line;
        EXPECT_EQ(GuidanceViewLineEnds(0, 1024, c.o, line), c.drawn);
        EXPECT_EQ(line.shown, c.drawn);
        if (!c.drawn)
            continue;
        EXPECT_EQ(line.x1, 195 + c.o);
        EXPECT_EQ(line.x2, 195 + c.o);
        EXPECT_EQ(line.y1, 0);
        EXPECT_EQ(line.y2, 199);
    }
}

TEST_F(GuidanceViewTest, ASlantedLineIsClippedToTheBox)
{
    struct Case {
        std::int32_t s, c, o;
        GuidanceViewLine want;
    };
    const Case cases[] = {
        // 30 degrees: through the top and the bottom edge.
        {512, 887, 0, {true, 252, 196, 138, 0}},
        {512, -887, 0, {true, 138, 196, 252, 0}},
        // 61.5 degrees: the top and bottom crossings lie outside, the sides hold it.
        {900, 488, 0, {true, 102, 48, 288, 148}},
        // Through the top edge and the right side.
        {512, 887, 60, {true, 198, 0, 288, 155}},
        // Beside the box.
        {512, 887, 200, {false, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " " << c.c << " " << c.o);
        GuidanceViewLine line;
        EXPECT_EQ(GuidanceViewLineEnds(c.s, c.c, c.o, line), c.want.shown);
        if (!c.want.shown)
            continue;
        EXPECT_EQ(line.x1, c.want.x1);
        EXPECT_EQ(line.y1, c.want.y1);
        EXPECT_EQ(line.x2, c.want.x2);
        EXPECT_EQ(line.y2, c.want.y2);
        // Both ends on the box and on the line through (195 + o, 98) along (s, c).
        for (const auto& [x, y] : {std::pair{line.x1, line.y1}, std::pair{line.x2, line.y2}}) {
            EXPECT_TRUE(x == 102 || x == 288 || y == 0 || y == 196);
            EXPECT_GE(x, 102);
            EXPECT_LE(x, 288);
            const double across = (x - 195.0 - c.o) * c.c - (y - 98.0) * c.s;
            EXPECT_LT(std::abs(across) / std::hypot(c.s, c.c), 1.0);
        }
    }
}

TEST_F(GuidanceViewTest, EachPassErasesTheLastLineAndDrawsTheNewOneWithPackedCoordinates)
{
    OpenView();
    Angle(1800);
    Guidance().headingError = 0;
    const CrossTrack first = CrossTrackNormalise(0, 100);
    Guidance().gCrossTrack = 100;
    GuidanceViewDraw();
    // 100 inches are 12.5 pixels: 13 away from the centre.
    const std::int32_t x1 = 195 + (first.crossTrack > 0 ? 13 : -13);
    ASSERT_EQ(std::abs(first.crossTrack), 100);
    std::vector<Bytes> records = TakeRecords();
    const auto lines = [](const std::vector<Bytes>& rs) {
        std::vector<Bytes> out;
        for (std::size_t i = 0; i + 1 < rs.size(); ++i)
            if (rs[i][2] == 0x12 && rs[i + 1][2] == 0x15 && (rs[i + 1][6] == 4 || rs[i + 1][6] == 20)) {
                Bytes pair(rs[i].begin() + 3, rs[i].end());
                pair.insert(pair.end(), rs[i + 1].begin() + 3, rs[i + 1].end());
                out.push_back(pair);
            }
        return out;
    };
    auto drawn = lines(records);
    ASSERT_EQ(drawn.size(), 1u);
    // Move to (x1, 0), line by (0, 199), colour code 4.
    EXPECT_EQ(drawn[0], (Bytes{0x00, static_cast<std::uint8_t>(x1), 0, 0x00, 0, 199, 4}));

    // Thirty degrees off square, 20 pixels beside the centre.
    Angle(1500);
    Guidance().gCrossTrack = first.crossTrack > 0 ? 160 : -160;
    GuidanceViewDraw();
    drawn = lines(TakeRecords());
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], (Bytes{0x00, static_cast<std::uint8_t>(x1), 0, 0x00, 0, 199, 20})) << "the old line erased";
    GuidanceViewLine want;
    ASSERT_TRUE(GuidanceViewLineEnds(GeoSinCos(1500, 0), GeoSinCos(1500, 1), 20, want));
    ASSERT_GT(std::max(want.x1, want.x2), 255);
    const int dx = want.x2 - want.x1;
    const int dy = want.y2 - want.y1;
    // x beyond 255 keeps its ninth bit in the high nibble.
    EXPECT_EQ(drawn[1][0], static_cast<std::uint8_t>(((want.x1 >> 8) & 15) << 4 | ((want.y1 >> 8) & 15)));
    EXPECT_EQ(drawn[1][1], static_cast<std::uint8_t>(want.x1));
    EXPECT_EQ(drawn[1][2], static_cast<std::uint8_t>(want.y1));
    EXPECT_EQ(drawn[1][3], static_cast<std::uint8_t>(((dx >> 8) & 15) << 4 | ((dy >> 8) & 15)));
    EXPECT_EQ(drawn[1][4], static_cast<std::uint8_t>(dx));
    EXPECT_EQ(drawn[1][5], static_cast<std::uint8_t>(dy));
    EXPECT_EQ(drawn[1][6], 4);
}

TEST_F(GuidanceViewTest, TheOffsetAndTrackTextsAndTheSteeringIcon)
{
    OpenView();
    Angle(1800);
    Guidance().gOffset = -30;
    Guidance().trackNumberSigned = 4;
    Lightbar().trackSideText = 302;
    eeImage[443] = 1;
    const auto texts = [] {
        std::vector<std::string> out;
        for (const Bytes& r : TakeRecords())
            if (r[2] == 0x14)
                out.emplace_back(r.begin() + 3, r.end());
        return out;
    };
    const auto has = [](const std::vector<std::string>& t, const std::string& s) {
        return std::find(t.begin(), t.end(), s) != t.end();
    };
    GuidanceViewDraw();
    std::vector<std::string> t = texts();
    // 30 inches: 30 x 254 / 2500 = 3, x 25 = 75 cm.
    EXPECT_TRUE(has(t, "0.75"));
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].rfind("4-", 0), 0u) << t[1];
    // Nothing changed: the texts wait for the third pass.
    GuidanceViewDraw();
    EXPECT_TRUE(texts().empty());
    GuidanceViewDraw();
    t = texts();
    EXPECT_TRUE(has(t, "0.75"));
    EXPECT_EQ(t.size(), 1u) << "the track is drawn again only when it changed";
    // Imperial: whole feet.
    eeImage[443] = 0;
    Guidance().gOffset = 30;
    GuidanceViewDraw();
    EXPECT_TRUE(has(texts(), "2"));
    // Ready while the controller reports, engaged with bits 1 and 3 set and 0 clear.
    SteerState() = 0x04;
    GuidanceViewDraw();
    EXPECT_FALSE(has(texts(), "A"));
    SteerState() = 0x0E;
    Fw().machineType = 0x31;
    eeImage[468] = 0x31;
    GuidanceViewDraw();
    EXPECT_TRUE(has(texts(), "A"));
}

TEST_F(GuidanceViewTest, KeyBWithoutSteeringAndFOnTheKeyPageOpenTheNavigationPage)
{
    Key(kKeyB);
    EXPECT_TRUE(Has(TakeRecords(), {kOwnSource, 3, 0x10, 8, 1}));
    EXPECT_FALSE(Nav().pageActive) << "the page waits for its mode";
    Fw().mode = 4;
    Nodes().pageOwner = kOwnSource;
    GuidanceOwnPageStep(0);
    EXPECT_TRUE(Nav().pageActive);
    EXPECT_TRUE(Queued(8));

    // With the steering controller reporting on layout 1, B asks to resume.
    SetUp();
    SteerState() = 0x0C;
    Key(kKeyB);
    EXPECT_TRUE(TakeRecords().empty());
    EXPECT_FALSE(Nav().pageActive);

    // On the key page F opens the page at once.
    SetUp();
    OpenView();
    Fw().guidanceView = false;
    RunQueue().in.guidancePageActive = true;
    Key(kKeyF);
    EXPECT_TRUE(Nav().pageActive);
    EXPECT_FALSE(Has(TakeRecords(), {kOwnSource, 3, 0x10, 8, 1}));
}

TEST_F(GuidanceViewTest, ResumeRequestsFromTheGuidanceKeys)
{
    struct Case {
        std::uint8_t machineType;
        bool keyPage;
        std::uint8_t key;
        std::uint8_t steer;
        bool resume;
    };
    const Case cases[] = {
        {0x31, false, kKeyB, 0x0C, true},  {0x32, false, kKeyC, 0x0C, true}, {0x31, false, kKeyC, 0x0C, false},
        {0x32, false, kKeyB, 0x00, false}, {0x33, true, kKeyE, 0x0C, true},  {0x33, true, kKeyE, 0x08, false},
        // Lines through a point do not steer.
        {0x51, false, kKeyB, 0x0C, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.machineType) << " " << int(c.key));
        SetUp();
        Fw().machineType = c.machineType;
        eeImage[468] = c.machineType;
        if (c.keyPage) {
            OpenView();
            Fw().guidanceView = false;
            RunQueue().in.guidancePageActive = true;
        }
        SteerState() = c.steer;
        Guidance().gGuidanceEvents = 0x02;
        Key(c.key);
        EXPECT_EQ((Guidance().gGuidanceEvents & 0x40) != 0, c.resume);
    }
}

TEST_F(GuidanceViewTest, KeyPageRecentresByTheOffsetAndCloseClearsTheSetting)
{
    OpenView();
    Fw().guidanceView = false;
    RunQueue().in.guidancePageActive = true;
    Guidance().gOffset = 30;
    Guidance().gCrossTrack = 270;
    Key(16);
    EXPECT_EQ(Guidance().gCrossTrack, 240) << "shifted by -30 inches";

    for (unsigned i = 0; i < 4; ++i)
        eeImage[484 + i] = static_cast<std::uint8_t>(i + 1);
    Key(1);
    EXPECT_EQ(EeGet32(484), 0u);
    EXPECT_FALSE(RunQueue().in.guidancePageActive);
    EXPECT_TRUE(Has(TakeRecords(), {kOwnSource, 2, 0x07, 0}));
}

TEST_F(GuidanceViewTest, APendingTopAreaClearIsPostedFirst)
{
    Fw().machineType = 0x11;
    eeImage[468] = 0x11;
    GuidanceStep();
    TakeRecords();
    GuidanceTopClearRequest();
    GuidanceStep();
    bool cleared = false;
    for (const Bytes& r : TakeRecords())
        cleared = cleared || (r[2] == 0x17 && r.size() >= 6 && r[4] == 200 && r[5] == 83);
    EXPECT_TRUE(cleared);
    GuidanceStep();
    for (const Bytes& r : TakeRecords())
        EXPECT_FALSE(r[2] == 0x17 && r.size() >= 6 && r[4] == 200 && r[5] == 83) << "only once";
}

} // namespace
