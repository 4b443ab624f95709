// The curve mode's own work without the task's thread: what it publishes for
// the map, and the extension passes at the end of a stored track, built over
// the field's real stored track and checked point by point.
#include <cmath>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CurvedTrack/CurvedTrackRecordedDataInterface.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TrackAndError/CurvedTrackTask.hpp"
#include "TrackAndError/GuidanceCurvedPredictedSegments.hpp"
#include "TrackAndError/IPCDataObjectContainer.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"
#include "ExampleLineMode.hpp"

namespace {

// Lengths and coordinates here are in millimetres, measured east and north of A. A track stored at
// east 0 therefore has its neighbouring passes at east 3000 and -3000.
constexpr double kSpacing = 3000.0;
// The tests expect this length to come in five equal pieces: 5 x 18288 = 91440.
constexpr double kExtension = 91440.0;

// The task as the mode sees it: client queues of its own, the predicted
// segments' container, the last fix as the recording position.
class ModeParent : public TrackingModeParent, public CurvedTrackParent {
public:
    ModeParent()
    {
        for (std::uint32_t& q : queues)
            q = MsgQCreate(512, 256);
    }
    ~ModeParent()
    {
        for (std::uint32_t q : queues)
            MsgQDelete(q);
    }

    // Client numbers of 4 and above get 0, so the array is never indexed past its end.
    std::uint32_t GetClientQueue(std::uint32_t client) const override { return client < 4 ? queues[client] : 0; }
    IPCDataObjectManagerList* GetManagerList() override { return nullptr; }
    GuidanceCurvedPredictedSegments* GetCurvedPredictedSegmentsObject() const override
    {
        return predicted.GetCurrentObject();
    }
    std::uint32_t GetTrackingModeNumber() const override { return 3; }
    bool GetGuidancePosition(GPSPosition& out, bool) const override
    {
        // Hands back whatever Fix stored last and always succeeds, whichever flag is passed.
        out = position;
        return true;
    }
    bool GetAlternatePredictedSegments(SegmentListMessage&) const override { return false; }
    // Leaves both references untouched, so the caller's own starting values stand.
    void GetImplementLocalOffsets(double&, double&) override {}
    void ResetAlternateHistory(bool) override { ++alternateResets; }

    // The messages a client holds now, in order.
    std::vector<std::vector<std::uint8_t>> Drain(std::uint32_t client)
    {
        std::vector<std::vector<std::uint8_t>> all;
        std::vector<std::uint8_t> buffer(256);
        for (;;) {
            const int n = MsgQReceive(queues[client], buffer.data(), std::uint32_t(buffer.size()), 0);
            // Zero and negative results both end the loop, so an empty queue and a failed receive
            // look the same to the caller: the messages read so far are returned.
            if (n <= 0)
                return all;
            all.emplace_back(buffer.begin(), buffer.begin() + n);
        }
    }

    std::uint32_t queues[4] = {};
    IPCDataObjectContainer<GuidanceCurvedPredictedSegments, 5> predicted{MT_GUIDANCE_CURVED_PREDICTED_SEGMENTS};
    GPSPosition position{GPSPosition::UNITS_MILLIMETRES};
    int alternateResets = 0;
};

// A pass due north of A, a point every step from 0 to length.
std::vector<std::pair<double, double>> NorthPass(double length, double step)
{
    std::vector<std::pair<double, double>> points;
    // The end is inclusive: length 100000 with step 20000 gives six points, 0 to 100000. Whole
    // millimetres add up exactly in a double; a fractional step could round past length and lose
    // the last point.
    for (double north = 0.0; north <= length; north += step)
        points.emplace_back(0.0, north);
    return points;
}

// Runs the mode directly on the test's own thread. A test stores a track, opens the field, feeds
// fixes through Fix and then looks at the mode's containers, its log and the messages left in the
// parent's queues. Store has to come before Open, because the mode reads the track when it is
// given the field.
class CurvedModeTest : public ::testing::Test {
protected:
    CurvedModeTest()
    {
        // Matches counts over the whole log text, so entries left by an earlier test would spoil
        // the expected counts.
        TrackAndErrorCurvedTrackLog().ResetAndStart();
        GetSystemTrackAndErrorData().Reset();
        // These two are static members shared by every test in the process. The destructor sets
        // the flag back to 1; a cosine of 1 stands for no roll.
        TrackingModeTask::AppsDataNotSafeFlag = 0;
        TrackingModeTask::RollAngleCosine = 1.0f;
        mode.SetParent(&parent);
        mode.SetCurvedParent(&parent);
        mode.StartNavigator();
        mode.SetTrackSpacing(kSpacing);
    }
    ~CurvedModeTest() override
    {
        // The mode lets the field go while the catalog it was opened from still exists; only then
        // is the catalog dropped and the earlier data root put back.
        mode.Exit();
        mode.StopNavigator();
        TrackingModeTask::AppsDataNotSafeFlag = 1;
        catalog.reset();
        FSSetDataRoot(previousRoot);
    }

    void Store(const std::vector<std::pair<double, double>>& points)
    {
        CurvedTrackRecordedDataInterface track;
        // The origin is A, so stored coordinates compare directly with the offsets given to Fix.
        // The marker takes index 0 and the points follow from 1: six points make seven entries,
        // and the last segment, from point 5 to point 6, has number 5.
        ASSERT_TRUE(track.Initialize(catalog->Field(), 1000, kLatitudeA, kLongitudeA));
        track.SetBackgroundSave(false);
        ASSERT_TRUE(track.AppendEndMarker());
        for (const auto& [east, north] : points)
            ASSERT_TRUE(track.AppendPoint(east, north, 1.0f));
        ASSERT_TRUE(track.SaveField());
        // Closes this writer before the mode opens the same field through its own interface.
        track.Release();
    }

    // Opens the field with extension passes allowed.
    void Open()
    {
        const std::uint16_t transitions = 0;
        mode.SetEndOfPathTransitionMode(&transitions);
        mode.SetFieldTagId(catalog->Field());
        ASSERT_TRUE(mode.IsRecordInterfaceReady());
    }

    // One fix at north and east of A (mm), heading in compass degrees.
    bool Fix(double north, double east, float heading)
    {
        GPSPosition fix(GPSPosition::UNITS_MILLIMETRES);
        // OffsetBy takes north first, while stored points and NorthPass pairs are east first.
        EXPECT_TRUE(PointA().OffsetBy(fix, north, east));
        fix.SetHeading(heading);
        // Has to be set before Navigate, because the mode can ask its parent for the position
        // while it handles the fix.
        parent.position = fix;
        const bool navigated = mode.Navigate(fix);
        // Emptying the queues after each fix keeps them from filling on long drives. It also means
        // that a later LastPublished sees only what was sent after the last fix.
        for (std::uint32_t client = 0; client < 4; ++client)
            parent.Drain(client);
        return navigated;
    }
    void DriveNorth(double from, double to, double east)
    {
        // Both ends are included: 76000 to 84000 gives five fixes. The results are dropped, so a
        // test has to check for itself that a segment was found.
        for (double north = from; north <= to; north += 2000.0)
            Fix(north, east, 0.0f);
    }

    struct Point {
        double east;
        double north;
        bool marker;
    };
    static std::vector<Point> Points(GuidanceRecordedDataRead& data, std::uint32_t from, std::uint32_t to)
    {
        std::vector<Point> points;
        // The range excludes to, so a point count can be passed as the upper end.
        for (std::uint32_t i = from; i < to; ++i) {
            Point p{};
            float roll = 0.0f;
            std::uint8_t unusable = 0;
            // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
            // returning void. The index is printed on failure.
            EXPECT_EQ(data.ReadPointWithEndTest(i, p.east, p.north, roll, unusable), 1) << i;
            p.marker = unusable != 0;
            points.push_back(p);
        }
        return points;
    }
    static void ExpectPoints(const std::vector<Point>& got, const std::vector<Point>& want)
    {
        // Fatal, so that the loop below cannot index past the end of the shorter list. It leaves
        // only this helper, though; the calling test runs on.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].marker, want[i].marker) << i;
            // A marker's coordinates are not compared; the zeros in the expected lists only fill
            // the fields.
            if (!want[i].marker) {
                EXPECT_NEAR(got[i].east, want[i].east, 1.0) << i;
                EXPECT_NEAR(got[i].north, want[i].north, 1.0) << i;
            }
        }
    }
    static void ExpectSegments(const CurveTrackSegmentContainer& list, double east, double fromNorth, double toNorth,
                               std::size_t pieces)
    {
        ASSERT_EQ(list.Size(), pieces);
        // Expects equal pieces joined end to end. From 100000 to 191440 in five pieces each is
        // 18288 long, so piece 1 runs from 118288 to 136576.
        const double piece = (toNorth - fromNorth) / double(pieces);
        for (std::size_t i = 0; i < pieces; ++i) {
            EXPECT_NEAR(list.At(i).GetStartEast(), east, 1.0) << i;
            EXPECT_NEAR(list.At(i).GetEndEast(), east, 1.0) << i;
            EXPECT_NEAR(list.At(i).GetStartNorth(), fromNorth + piece * double(i), 1.0) << i;
            EXPECT_NEAR(list.At(i).GetEndNorth(), fromNorth + piece * double(i + 1), 1.0) << i;
        }
    }
    static std::size_t Matches(const std::string& pattern)
    {
        const std::string text = testsupport::HistoryText(TrackAndErrorCurvedTrackLog());
        const std::regex re(pattern);
        return std::size_t(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
    }
    // The last predicted segments the map was sent.
    GuidanceCurvedPredictedSegments* LastPublished()
    {
        // Stays null when the map's queue is empty, so callers assert on it before reading. The
        // call also empties the queue: a second call returns null unless something new was sent.
        GuidanceCurvedPredictedSegments* object = nullptr;
        for (const auto& m : parent.Drain(1)) {
            IPCDataObjectUpdateMessage update{};
            // The copy is limited to the shorter of the two sizes, so a short message is not read
            // past its end and the fields it lacks stay zero.
            std::memcpy(&update, m.data(), std::min(m.size(), sizeof update));
            EXPECT_EQ(update.BasicMessage.Header.MessageType, MT_GUIDANCE_CURVED_PREDICTED_SEGMENTS);
            object = static_cast<GuidanceCurvedPredictedSegments*>(update.DataObject);
        }
        return object;
    }

    // Members are built in this order: the old data root is read before the catalog is made, and
    // the parent exists before the mode. Destruction runs backwards, so the mode is gone before
    // the parent deletes its queues.
    std::string previousRoot = FSGetDataRoot();
    std::unique_ptr<testsupport::CatalogRoot> catalog = std::make_unique<testsupport::CatalogRoot>();
    ModeParent parent;
    CurvedTrackTask mode;
};

TEST_F(CurvedModeTest, TheMapGetsAtMost98PredictedAnd60ExtensionSegments)
{
    // Each limit is tried from above, exactly at it and from below. None of the cases publishes
    // zero segments, which would make the last index below wrap round.
    const struct Case {
        std::uint32_t given;
        bool extension;
        std::uint32_t published;
    } cases[] = {{120, false, 98}, {98, false, 98}, {5, false, 5}, {70, true, 60}, {60, true, 60}, {12, true, 12}};
    for (const Case& c : cases) {
        SegmentListMessage list;
        for (std::uint32_t i = 0; i < c.given; ++i) {
            CurvedTrackLineSegment s;
            // Segment i ends at 1000 x (i + 1), so the end of the last published one tells which
            // were kept: 98 of 120 must end at 98000, whereas keeping the last ones would end at
            // 120000.
            s.SetStart(0.0, 1000.0 * i);
            s.SetEnd(0.0, 1000.0 * (i + 1));
            list.segments.PushBack(s);
        }
        list.count = c.given;
        // Drops what set-up or the round before left for the map, so the object read below comes
        // from this call.
        parent.Drain(1);
        if (c.extension)
            mode.SetExtensionSegments(list);
        else
            mode.SetPredictedSegments(list);
        GuidanceCurvedPredictedSegments* object = LastPublished();
        ASSERT_NE(object, nullptr);
        GuidanceCurvedPredictedSegmentsReader reader(object);
        const std::uint32_t count = c.extension ? reader.GetNumExtensionSegments() : reader.GetNumPredictedSegments();
        EXPECT_EQ(count, c.published) << c.given;
        const std::uint32_t lastIndex = c.published - 1;
        const double end = c.extension ? reader.GetExtensionEndNorth(lastIndex) : reader.GetPredictedEndNorth(lastIndex);
        EXPECT_EQ(end, 1000.0 * c.published) << "the first segments, in order";
    }
}

TEST_F(CurvedModeTest, TenMetresBeyondTheLastPointTheBaseContinuesTheTrackStraight)
{
    Store(NorthPass(100000.0, 20000.0));
    Open();
    // Across the passes: no segment is found, only the position is known.
    EXPECT_FALSE(Fix(110000.0, 0.0, 90.0f));
    ASSERT_TRUE(mode.EnterExtensionNavigation());
    EXPECT_TRUE(mode.IsExtensionActive());
    EXPECT_EQ(mode.GetExtensionAnchor(), 5) << "the last stored segment";
    ExpectSegments(mode.GetExtensionBase(), 0.0, 100000.0, 100000.0 + kExtension, 5);
    ExpectSegments(mode.GetExtensionPass(0), kSpacing, 100000.0, 100000.0 + kExtension, 5);
    ExpectSegments(mode.GetExtensionPass(1), -kSpacing, 100000.0, 100000.0 + kExtension, 5);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(mode.GetExtensionBase().At(i).GetLength(), 18288.0, 1.0) << i;

    // The unsaved store: a marker, the base in order, a marker, each pass
    // from its far end back, a marker after each.
    EXPECT_EQ(mode.GetBaseFirst(), 1);
    EXPECT_EQ(mode.GetBaseLast(), 6);
    EXPECT_EQ(mode.GetPassFirst(0), 8);
    EXPECT_EQ(mode.GetPassLast(0), 13);
    EXPECT_EQ(mode.GetPassFirst(1), 15);
    EXPECT_EQ(mode.GetPassLast(1), 20);
    std::vector<Point> want{{0, 0, true}};
    for (int i = 0; i <= 5; ++i)
        want.push_back({0.0, 100000.0 + 18288.0 * i, false});
    want.push_back({0, 0, true});
    for (double east : {kSpacing, -kSpacing}) {
        // Counts down because a pass is stored from its far end: index 8 lies at north 191440 and
        // index 13 at 100000.
        for (int i = 5; i >= 0; --i)
            want.push_back({east, 100000.0 + 18288.0 * i, false});
        want.push_back({0, 0, true});
    }
    ExpectPoints(Points(mode.GetExtensionData(), 0, 22), want);
    EXPECT_EQ(mode.GetCurrentSegmentId(), 1) << "guidance starts at the base's first point";

    // The map was given the base and both passes.
    GuidanceCurvedPredictedSegments* object = LastPublished();
    ASSERT_NE(object, nullptr);
    // Three lines of five segments each, well under the limit of 60 for the map.
    EXPECT_EQ(GuidanceCurvedPredictedSegmentsReader(object).GetNumExtensionSegments(), 15);
}

TEST_F(CurvedModeTest, NoExtensionFarFromTheEndInRepeatModeOrWithTheTrackGoingOn)
{
    // The first two rows each change one thing from the case that does build an extension, 10 m
    // beyond the end with repeat mode off. The third stands at north 90000 on a track that runs on
    // to 200000.
    const struct Case {
        const char* what;
        double trackLength;
        double north, east;
        float heading;
        std::uint8_t repeat;
    } cases[] = {
        {"30 m beyond the last point", 100000.0, 130000.0, 0.0, 90.0f, 0},
        {"10 m beyond in repeat mode", 100000.0, 110000.0, 0.0, 90.0f, 1},
        {"on a pass with 100 m more ahead", 200000.0, 90000.0, kSpacing, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mode.Exit();
        // Reset first, because assigning alone would build the new catalog root while the old one
        // still stood. Each case gets a field with only its own track.
        catalog.reset();
        catalog = std::make_unique<testsupport::CatalogRoot>();
        Store(NorthPass(c.trackLength, 10000.0));
        mode.SetCurveRepeatMode(&c.repeat);
        Open();
        // Four fixes, the last one at the case's position; for the first row they are at 124000,
        // 126000, 128000 and 130000.
        for (double north = c.north - 6000.0; north <= c.north; north += 2000.0)
            Fix(north, c.east, c.heading);
        EXPECT_FALSE(mode.EnterExtensionNavigation());
        EXPECT_FALSE(mode.IsExtensionActive());
        EXPECT_EQ(mode.GetExtensionBase().Size(), 0u);
        const std::uint8_t off = 0;
        mode.SetCurveRepeatMode(&off);
    }
}

TEST_F(CurvedModeTest, BesideTheTrackEndTheSignOfTheErrorChoosesWhereTheBaseStarts)
{
    Store(NorthPass(100000.0, 10000.0));
    Open();
    // Which side of the guided pass gives which sign is the track data's;
    // the base follows the sign.
    for (const double offset : {-500.0, 500.0}) {
        SCOPED_TRACE(offset);
        // Giving the same field again resets the mode, so the second round does not start from the
        // first round's segment and extension.
        mode.SetFieldTagId(catalog->Field());
        DriveNorth(76000.0, 84000.0, kSpacing + offset);
        // Without a segment the error read next would say nothing about the offset.
        ASSERT_NE(mode.GetCurrentSegmentId(), CurvedTrackTask::kNoSegment);
        const double error = GetSystemTrackAndErrorData().GetSignedCrossTrackError(0);
        ASSERT_NEAR(std::fabs(error), 500.0, 20.0);
        ASSERT_TRUE(mode.EnterExtensionNavigation());
        const CurveTrackSegmentContainer& base = mode.GetExtensionBase();
        // Fatal, because Back is called on this list below.
        ASSERT_GT(base.Size(), 0u);
        if (error < 0.0) {
            // From the vehicle: the base runs on along the pass it drives.
            EXPECT_NEAR(base.Back().GetEndEast(), kSpacing, 1.0);
        } else {
            // From the anchor: the stored track's own straight continuation.
            ExpectSegments(base, 0.0, 100000.0, 100000.0 + kExtension, 5);
        }
    }
}

TEST_F(CurvedModeTest, EngagingOnTheLeftPassWithRecordingOffStoresItAsANewPass)
{
    Store(NorthPass(100000.0, 20000.0));
    Open();
    Fix(110000.0, 0.0, 90.0f);
    ASSERT_TRUE(mode.EnterExtensionNavigation());
    // Onto the left pass, driving back towards the field.
    for (double north = 180000.0; north >= 150000.0; north -= 2000.0)
        Fix(north, -kSpacing, 180.0f);
    // While the extension is active the segment number refers to the unsaved store, so this range
    // is 15 to 20.
    ASSERT_GE(mode.GetCurrentSegmentId(), mode.GetPassFirst(1));
    ASSERT_LE(mode.GetCurrentSegmentId(), mode.GetPassLast(1));
    const std::uint32_t before = mode.GetPointCount();
    // One marker and the six stored points.
    ASSERT_EQ(before, 7u);
    mode.SetSteeringActive(true);
    EXPECT_TRUE(mode.IsPassStored());
    // Eleven entries are expected after the seven: two continuing the stored pass, a marker, two
    // of lead and six of the pass. The lead starts at 100000 + 91440 + 35000 = 226440 and halves
    // its 35 m at 208940.
    std::vector<Point> want{// 35 m more of the last stored pass, in pieces
                            {0.0, 117500.0, false},
                            {0.0, 135000.0, false},
                            {0, 0, true},
                            // the lead, from 35 m beyond the pass's far end
                            {-kSpacing, 100000.0 + kExtension + 35000.0, false},
                            {-kSpacing, 100000.0 + kExtension + 17500.0, false}};
    for (int i = 5; i >= 0; --i)
        want.push_back({-kSpacing, 100000.0 + 18288.0 * i, false});
    ASSERT_EQ(mode.GetPointCount(), before + want.size());
    ExpectPoints(Points(mode.GetRecordedData(), before, mode.GetPointCount()), want);
    // Once per extension.
    mode.SetSteeringActive(false);
    mode.SetSteeringActive(true);
    EXPECT_EQ(mode.GetPointCount(), before + want.size());
}

TEST_F(CurvedModeTest, EngagingOnTheBaseWhileRecordingStoresNothing)
{
    Store(NorthPass(100000.0, 20000.0));
    Open();
    // Recording the next pass, the vehicle runs off the stored pass's end
    // onto its straight continuation, where the extension is built.
    mode.SetCurvedTrackRecordingStatus(2);
    // Stops at the first fix that builds the extension, so engaging happens on the base. If none
    // does, the drive ends at 140000 and the assertion prints the log.
    for (double north = 60000.0; north <= 140000.0 && !mode.IsExtensionActive(); north += 2000.0)
        Fix(north, kSpacing, 0.0f);
    ASSERT_TRUE(mode.IsExtensionActive()) << testsupport::HistoryText(TrackAndErrorCurvedTrackLog());
    EXPECT_TRUE(mode.IsBaseStored());
    // Taken after the drive, so points recorded on the way are already counted and only what
    // engaging adds would show.
    const std::uint32_t before = mode.GetPointCount();
    mode.SetSteeringActive(true);
    EXPECT_EQ(mode.GetPointCount(), before);
    EXPECT_FALSE(mode.IsPassStored());
}

TEST_F(CurvedModeTest, BackAtTheBaseStartGuidanceReturnsToTheAnchorAgainstThePointOrder)
{
    Store(NorthPass(100000.0, 20000.0));
    Open();
    Fix(110000.0, 0.0, 90.0f);
    ASSERT_TRUE(mode.EnterExtensionNavigation());
    // Read while the extension is still active, for comparison with the log after it has ended.
    const std::int32_t anchor = mode.GetExtensionAnchor();
    // Drives south over the base's start at 100000 and gives up at 90000 if guidance has not left
    // the extension by then.
    for (double north = 130000.0; north >= 90000.0 && mode.IsExtensionActive(); north -= 2000.0)
        Fix(north, 0.0, 180.0f);
    EXPECT_FALSE(mode.IsExtensionActive());
    EXPECT_EQ(Matches("Setup Navigation for entering the field"), 1u);
    // The stored points run north and the vehicle heads south, hence -1.
    EXPECT_EQ(mode.GetDirection(), -1);
    EXPECT_EQ(Matches("DSGCV031, " + std::to_string(anchor) + " -> "), 1u)
        << testsupport::HistoryText(TrackAndErrorCurvedTrackLog());
}

}  // namespace
