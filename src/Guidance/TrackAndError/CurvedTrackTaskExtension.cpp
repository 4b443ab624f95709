// The curve mode's extension passes: a straight continuation beyond the end
// of the stored track (the base) and a pass one spacing to each side of it,
// guided from a store that is never saved. The pass the operator engages
// steering on is copied into the field's track.
#include <cmath>

#include "CurvedTrack/CurvedSegmentGeometry.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "TrackAndError/CurvedTrackTask.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

// Short name for the task's "no segment" id; it also marks an unset anchor and unset pass bounds.
constexpr std::int32_t kNone = CurvedTrackTask::kNoSegment;
constexpr auto kConnector = static_cast<std::int32_t>(NavigateCurvedTrack::ConnectorSegmentId);
constexpr auto kGapJoin = static_cast<std::int32_t>(NavigateCurvedTrack::GapJoinSegmentId);
constexpr auto kEndExtension = static_cast<std::int32_t>(NavigateCurvedTrack::EndExtensionSegmentId);
constexpr double kOnLineThreshold = 150.0;
constexpr double kPassOnLineFactor = 0.4;

DebugHistory& Log() { return TrackAndErrorCurvedTrackLog(); }

// The text serves as the format and must take five values in this order: the count, then integer
// part and seven-digit fraction of east, then the same for north.
void LogPoint(const char* text, std::uint32_t count, double east, double north)
{
    DebugHistoryLog(Log(), text, count, DoubleIntegerPart(east), DoubleFractionE7(east), DoubleIntegerPart(north),
                    DoubleFractionE7(north));
}

}  // namespace

void CurvedTrackTask::SetEndOfPathTransitionMode(const std::uint16_t* value)
{
    if (value == nullptr)
        return;
    const std::uint8_t was = m_extensionAtEndOfPath;
    // The setting is inverted: zero switches the extension on, any other value switches it off.
    m_extensionAtEndOfPath = *value == 0 ? 1 : 0;
    if (was == 1 && m_extensionAtEndOfPath == 0) {
        if (m_extensionActive != 0)
            ExitExtensionMode();
        // Switching off drops the track even if no extension was active, so the next fix searches
        // the stored passes afresh.
        ResetTrack();
        m_navigator.ResetNavigation();
    }
    m_navigator.SetEndOfLineExtension(m_extensionAtEndOfPath != 0);
}

bool CurvedTrackTask::EnterExtensionNavigation()
{
    bool built = false;
    if (m_extensionAtEndOfPath == 1 && m_curveRepeatMode == 0) {
        // The anchor comes first because both ways of building the base start from it.
        FindAnchor();
        built = BuildExtension();
        if (built) {
            // Set before ResetTrack, which keeps the fixed track number only while an extension is
            // active.
            m_extensionActive = 1;
            WriteExtensionData();
            PublishExtensionSegments();
            ResetTrack();
            m_navigator.ResetNavigation();
            m_baseStored = 0;
            m_passStored = 0;
            // From here on the vehicle is guided on the extension lines themselves, so the offset
            // of one pass used for ordinary curves is switched off.
            m_search.SetOnTrackMode(true);
            m_offsetPasses = 0;
            m_direction = 1;
            if (m_curvedParent != nullptr)
                m_curvedParent->ResetAlternateHistory(true);
            // With the segment preset and marked as just found, the next fix skips the search and
            // starts on the base. Both must follow ResetTrack, which clears the segment id.
            m_justFound = 1;
            m_currentSegmentId = m_baseFirst;
            // Steering may already be engaged, and then no new engage command will arrive to store
            // the base. It needs the segment id set just above.
            CheckForStoringExtension(0);
        } else if (m_extensionActive != 0) {
            ExitExtensionMode();
        }
    }
    m_extensionActive = built ? 1 : 0;
    return built;
}

bool CurvedTrackTask::IsExtensionTrack(const std::int32_t* segmentId)
{
    if (segmentId == nullptr || m_extensionAtEndOfPath == 0 || m_extensionActive == 0 || m_extensionAnchor == kNone)
        return false;
    // Matches the last point of a pass and the one before it. If a pass ends at point 13, ids 12
    // and 13 count.
    for (std::size_t i = 0; i < 2; ++i)
        if (m_passLast[i] == *segmentId || m_passLast[i] == *segmentId + 1)
            return true;
    return false;
}

bool CurvedTrackTask::IsExtensionEndTrack(const std::int32_t* segmentId)
{
    if (segmentId == nullptr || m_extensionAtEndOfPath == 0 || m_extensionActive == 0)
        return false;
    const std::int32_t id = *segmentId;
    // Covers both ends of each pass but only the first end of the base. With the base starting at
    // 1 and a pass running from 8 to 13, the ids 1, 2, 8, 9, 12 and 13 match.
    if (id == m_baseFirst || id == m_baseFirst + 1)
        return true;
    for (std::size_t i = 0; i < 2; ++i)
        if (id == m_passFirst[i] || id == m_passFirst[i] + 1 || id == m_passLast[i] || m_passLast[i] == id + 1)
            return true;
    return false;
}

// Tells whether the navigator ran out of track at an end that leads back to the field. That is the
// start of the base or the last end of a pass, since passes are written from their far end back.
// The far end of the base doesn't count.
bool CurvedTrackTask::IsAtExtensionExit(std::int32_t id) const
{
    if (m_extensionAtEndOfPath == 0 || m_extensionActive == 0)
        return false;
    if (id == m_baseFirst || id == m_baseFirst + 1)
        return true;
    for (std::size_t i = 0; i < 2; ++i)
        if (id == m_passLast[i] || id == m_passLast[i] - 1)
            return true;
    return false;
}

bool CurvedTrackTask::IsOnExtensionPass(std::size_t& index) const
{
    // With no extension built the bounds equal kNoSegment, and an unset segment id would match
    // them. CheckForStoringExtension therefore rules out that id first, and OnLineThreshold asks
    // for an active extension.
    const auto id = static_cast<std::uint32_t>(m_currentSegmentId);
    for (std::size_t i = 0; i < 2; ++i) {
        if (static_cast<std::uint32_t>(m_passFirst[i]) <= id && id <= static_cast<std::uint32_t>(m_passLast[i])) {
            index = i;
            return true;
        }
    }
    return false;
}

double CurvedTrackTask::OnLineThreshold() const
{
    std::size_t pass = 0;
    // On an extension pass the limit grows with the spacing: at 10000 it is 4000 instead of the
    // fixed 150.
    if (m_extensionAtEndOfPath != 0 && m_extensionActive != 0 && IsOnExtensionPass(pass))
        return kPassOnLineFactor * GetCalculation()->GetTrackSpacing();
    return kOnLineThreshold;
}

bool CurvedTrackTask::LeaveExtensionOnRecord() const
{
    std::size_t pass = 0;
    // The extension survives the start of recording only if the vehicle is on one of its passes,
    // the recording mode flag is set, steering is engaged and the direction is forward along the
    // pass. If one of these is missing, it is left.
    return !(IsOnExtensionPass(pass) && m_recordingModeFlag != 0 && IsSteeringActive() && m_direction == 1);
}

// Reads the field's own store, even while search and navigator work on the extension store. The id
// is 64 bits wide so that counting backwards past the start gives a negative number that is
// refused here, not a wrapped one.
bool CurvedTrackTask::LoadStoredSegment(std::int64_t id, int direction, CurvedTrackLineSegment& out)
{
    if (id < 0 || id >= kConnector)
        return false;
    out.SetId(static_cast<std::int32_t>(id));
    return CurvedSegmentGeometry::LoadSegmentFromRecordedPoints(out, &m_recordedData, direction);
}

// Search and navigator must switch together, because an id found by one is looked up by the other.
// The recorder is left out and stays on the field's store.
void CurvedTrackTask::UseRecordedData(GuidanceRecordedDataRead* reader)
{
    m_navigator.SetRecordedData(reader);
    m_search.SetRecordedData(reader);
}

void CurvedTrackTask::FindAnchor()
{
    m_extensionAnchor = kNone;
    if (m_pointCount < 3)
        return;
    CurvedTrackLineSegment last;
    if (!LoadStoredSegment(m_pointCount - 2, 1, last))
        return;
    // The last stored segment becomes the anchor only if its end is less than one piece length,
    // 18288, from the vehicle. With 120 points that is segment 118. Further away the anchor stays
    // unset, so a new base isn't tied to a distant pass.
    if (std::hypot(last.GetEndNorth() - m_positionNorth, last.GetEndEast() - m_positionEast) < kPieceLength)
        m_extensionAnchor = static_cast<std::int32_t>(m_pointCount - 2);
}

bool CurvedTrackTask::BuildExtension()
{
    bool built = false;
    const std::int32_t id = m_currentSegmentId;
    // On a stored segment the base may follow the stored track ahead; on the navigator's own
    // segments, or with none, only the straight continuation is possible.
    if (id != kConnector && id != kGapJoin && id != kEndExtension && id != kNone) {
        std::uint8_t count = 1;
        double total = 0.0;
        CurveTrackSegmentContainer ahead;
        // Used here only as a test: the collected list is thrown away, and BuildFromPosition
        // collects again with a total that already includes its first two segments.
        if (!CheckNavigatedSegmentLength(count, total, ahead))
            return false;
        const double error = GetCalculation()->GetSignedCrossTrackError(static_cast<std::int32_t>(GetGear()));
        built = error <= kBuildFromPositionError ? BuildFromPosition() : BuildFromAnchor();
    } else {
        built = BuildFromAnchor();
    }
    if (built)
        MakeExtensionPasses();
    // A pass needs a segment to start from: an empty one would be written
    // from the points of its neighbour.
    if (built && (m_extensionBase.Size() == 0 || m_extensionPass[0].Size() == 0 || m_extensionPass[1].Size() == 0)) {
        DebugHistoryLog(Log(), "Extension refused: a pass has no segments, %u, %u, %u",
                        static_cast<unsigned>(m_extensionBase.Size()), static_cast<unsigned>(m_extensionPass[0].Size()),
                        static_cast<unsigned>(m_extensionPass[1].Size()));
        built = false;
    }
    return built;
}

// Collects the stored segments ahead, in the direction of travel, until one can't be loaded, the
// total would exceed the extension length or the list is full. It returns true only if at least
// one was found and the length was not exceeded. count and total carry on from the caller's values
// and return updated.
bool CurvedTrackTask::CheckNavigatedSegmentLength(std::uint8_t& count, double& total, CurveTrackSegmentContainer& out)
{
    bool tooLong = false;
    while (count <= kMaxCollected) {
        // Steps from the current segment by count in the direction of travel: from segment 2 with
        // direction -1, a count of 3 gives -1, which fails to load and ends the list.
        const std::int64_t index = static_cast<std::int64_t>(m_currentSegmentId) + std::int64_t{count} * m_direction;
        CurvedTrackLineSegment segment;
        if (!LoadStoredSegment(index, m_direction, segment)) {
            DebugHistoryLog(Log(), "CheckNavigatedSegmentLength: Getting line segment from flash failed on index %d",
                            static_cast<int>(index));
            break;
        }
        if (total + segment.GetLength() > kExtensionLength) {
            DebugHistoryLog(Log(), "CheckNavigatedSegmentLength: Not adding index %d because too long",
                            static_cast<int>(index));
            tooLong = true;
            break;
        }
        total += segment.GetLength();
        out.PushBack(segment);
        ++count;
    }
    const bool shortPath = !tooLong && out.Size() > 0;
    DebugHistoryLog(Log(), "Navigated length path is less than extension length %d", shortPath ? 1 : 0);
    return shortPath;
}

bool CurvedTrackTask::BuildFromAnchor()
{
    m_extensionBase.Clear();
    CurvedTrackLineSegment source;
    // An anchor gives a straight continuation of 91440, which splits into five pieces of 18288.
    // Without one, the navigator's end extension is cut up instead, and that needs
    // m_currentSegment to hold it.
    if (m_extensionAnchor != kNone) {
        CurvedTrackLineSegment anchor;
        if (!LoadStoredSegment(m_extensionAnchor, 1, anchor))
            return false;
        CurvedSegmentGeometry::ExtendSegment(source, anchor, false, kExtensionLength, true);
    } else if (m_currentSegmentId == kEndExtension) {
        source = m_currentSegment;
    } else {
        return false;
    }
    CurveTrackSegmentContainer pieces;
    SplitIntoPieces(source, kMaxPieces, pieces);
    m_extensionBase.AppendAll(pieces);
    return true;
}

// Builds the base from the anchor's end through the vehicle to the end of the current segment,
// then along the stored segments ahead, and fills the rest of the length with a straight piece.
// Any failure returns false and may leave a partial base, which the caller must not use.
bool CurvedTrackTask::BuildFromPosition()
{
    m_extensionBase.Clear();
    CurvedTrackLineSegment anchor;
    if (m_extensionAnchor == kNone || m_currentSegmentId == kNone || !LoadStoredSegment(m_extensionAnchor, 1, anchor))
        return false;
    CurvedTrackLineSegment toPosition;
    toPosition.SetStart(anchor.GetEndEast(), anchor.GetEndNorth());
    toPosition.SetEnd(m_positionEast, m_positionNorth);
    CurvedTrackLineSegment fromPosition;
    fromPosition.SetStart(m_positionEast, m_positionNorth);
    fromPosition.SetEnd(m_currentSegment.GetEndEast(), m_currentSegment.GetEndNorth());
    m_extensionBase.PushBack(toPosition);
    m_extensionBase.PushBack(fromPosition);
    double total = toPosition.GetLength() + fromPosition.GetLength();

    std::uint8_t count = 1;
    CurveTrackSegmentContainer ahead;
    if (!CheckNavigatedSegmentLength(count, total, ahead))
        return false;
    // If the segments so far add up to 60000, the straight piece is 31440 long. Back() is valid
    // because the check above returns true only for a list that isn't empty.
    if (kExtensionLength - total > 0.0 && count <= kMaxCollected) {
        CurvedTrackLineSegment extension;
        CurvedSegmentGeometry::ExtendSegment(extension, ahead.Back(), false, kExtensionLength - total, true);
        ahead.PushBack(extension);
    }
    CurveTrackSegmentContainer moved;
    m_navigator.SetPosition(m_positionNorth, m_positionEast);
    // The collected segments come from the stored pass, so they are translated by the track
    // spacing before they join the base.
    m_navigator.TranslateSegments(ahead, moved, nullptr, GetCalculation()->GetTrackSpacing(), 0.0);
    m_extensionBase.AppendAll(moved);
    return true;
}

// Cuts a segment into equal pieces no longer than kPieceLength. A length of 35000 gives two pieces
// of 17500. If more pieces are needed than the maximum allows, the rest of the segment is left
// out.
void CurvedTrackTask::SplitIntoPieces(const CurvedTrackLineSegment& segment, std::uint8_t maximum,
                                      CurveTrackSegmentContainer& out)
{
    out.Clear();
    const double length = segment.GetLength();
    const auto n = static_cast<std::uint8_t>(std::ceil(length / kPieceLength));
    // A segment without length has no direction to cut along.
    if (n == 0)
        return;
    // Whole units keep the cut points regular; the last piece runs to the segment's true end and
    // takes up what truncation left over.
    const double piece = std::trunc(length / n);
    const double unitEast = (segment.GetEndEast() - segment.GetStartEast()) / length;
    const double unitNorth = (segment.GetEndNorth() - segment.GetStartNorth()) / length;
    CurvedTrackLineSegment running;
    running.SetRollCosine(segment.GetRollCosine());
    running.SetStart(segment.GetStartEast(), segment.GetStartNorth());
    unsigned g = 1;
    for (; g <= maximum && g < n; ++g) {
        const double east = segment.GetStartEast() + unitEast * (g * piece);
        const double north = segment.GetStartNorth() + unitNorth * (g * piece);
        running.SetEnd(east, north);
        out.PushBack(running);
        running.SetStart(east, north);
    }
    if (maximum >= g) {
        running.SetEnd(segment.GetEndEast(), segment.GetEndNorth());
        // This only affects an input that is itself shorter than 1524, which then yields an empty
        // list. With two or more pieces, each is longer than half of kPieceLength.
        if (running.GetLength() >= kShortestPiece)
            out.PushBack(running);
    }
}

// Works on the list in place and may leave it empty, which is why BuildExtension checks the sizes
// after the passes are made.
void CurvedTrackTask::CleanSegments(CurveTrackSegmentContainer& list)
{
    m_navigator.EliminateLoops(list, 0);
    const std::uint32_t n = m_navigator.MergeShortSegments(list);
    if (n != 0 && n <= list.Size() && list.Back().GetLength() < kShortestPiece)
        list.EraseAt(n - 1);
    m_navigator.RemoveZigZags(list);
}

void CurvedTrackTask::MakeExtensionPasses()
{
    DebugHistoryLog(Log(), "Process Extension Segments");
    m_extensionPass[0].Clear();
    m_extensionPass[1].Clear();
    // The base is cleaned before it is copied to both sides, so its flaws aren't carried into the
    // passes. The passes are cleaned again, as moving a bent line sideways changes the lengths of
    // its segments.
    CleanSegments(m_extensionBase);
    const double spacing = GetCalculation()->GetTrackSpacing();
    m_navigator.TranslateSegments(m_extensionBase, m_extensionPass[0], nullptr, spacing, 90.0);
    m_navigator.TranslateSegments(m_extensionBase, m_extensionPass[1], nullptr, spacing, 270.0);
    CleanSegments(m_extensionPass[0]);
    CleanSegments(m_extensionPass[1]);
}

// Writes base and passes as three point runs separated by end markers, and notes the first and
// last index of each. The lists must not be empty, because Back() and Front() are read. With five
// segments in each list the base takes points 1 to 6, the first pass 8 to 13 and the second 15 to
// 20.
void CurvedTrackTask::WriteExtensionData()
{
    m_extensionData.SetInitialized(true);
    m_extensionData.SetPersistent(false);
    m_extensionData.DeleteCurrentField();
    // The marker takes index 0, so the base starts at 1.
    m_extensionData.AppendEndMarker();
    std::uint32_t index = 0;
    // index must follow the store's own numbering exactly, so each marker written outside this
    // helper is counted by hand.
    auto append = [&](double east, double north, float roll) {
        m_extensionData.AppendPoint(east, north, roll);
        return static_cast<std::int32_t>(++index);
    };
    m_baseFirst = 1;
    for (const CurvedTrackLineSegment& s : m_extensionBase.Items())
        append(s.GetStartEast(), s.GetStartNorth(), s.GetRollCosine());
    const CurvedTrackLineSegment& last = m_extensionBase.Back();
    m_baseLast = append(last.GetEndEast(), last.GetEndNorth(), last.GetRollCosine());
    m_extensionData.AppendEndMarker();
    ++index;
    for (std::size_t i = 0; i < 2; ++i) {
        const CurveTrackSegmentContainer& pass = m_extensionPass[i];
        m_passFirst[i] = static_cast<std::int32_t>(index + 1);
        // Passes run opposite to the base: from the far end back to the field, the way they are
        // driven after turning at the end of the base.
        for (auto it = pass.Items().rbegin(); it != pass.Items().rend(); ++it)
            append(it->GetEndEast(), it->GetEndNorth(), it->GetRollCosine());
        const CurvedTrackLineSegment& first = pass.Front();
        m_passLast[i] = append(first.GetStartEast(), first.GetStartNorth(), first.GetRollCosine());
        m_extensionData.AppendEndMarker();
        ++index;
    }
    // Only after all points are written do search and navigator change over to the new store.
    UseRecordedData(&m_extensionData);
}

void CurvedTrackTask::PublishExtensionSegments()
{
    SegmentListMessage list;
    // Same order as in WriteExtensionData: the base forwards, then each pass from its far end. The
    // segments themselves keep their start and end.
    list.segments.AppendAll(m_extensionBase);
    for (const CurveTrackSegmentContainer& pass : m_extensionPass)
        for (auto it = pass.Items().rbegin(); it != pass.Items().rend(); ++it)
            list.segments.PushBack(*it);
    list.count = static_cast<std::uint8_t>(list.segments.Size());
    SetExtensionSegments(list);
}

void CurvedTrackTask::ExitExtensionMode()
{
    if (m_extensionActive == 0)
        return;
    DebugHistoryLog(Log(), "Exit extension navigation mode");
    // Cleared before ResetTrack, so that the fixed track number is dropped as well, unlike on
    // entry.
    m_extensionActive = 0;
    m_baseStored = 0;
    m_passStored = 0;
    m_atExtensionExit = 0;
    m_extensionAnchor = kNone;
    m_baseFirst = m_baseLast = kNone;
    m_passFirst = {kNone, kNone};
    m_passLast = {kNone, kNone};
    m_extensionBase.Clear();
    m_extensionPass[0].Clear();
    m_extensionPass[1].Clear();
    ResetTrack();
    m_navigator.ResetNavigation();
    SegmentListMessage empty;
    SetExtensionSegments(empty);
    UseRecordedData(&m_recordedData);
    // In curve repeat mode guidance stays on the stored pass, so search mode and offset already
    // have the right values.
    if (m_curveRepeatMode == 0) {
        m_search.SetOnTrackMode(false);
        m_offsetPasses = 1;
    }
}

void CurvedTrackTask::SetupNavigationForEnteringField()
{
    // Copied first because ExitExtensionMode clears it.
    const std::int32_t anchor = m_extensionAnchor;
    ExitExtensionMode();
    DebugHistoryLog(Log(), "Setup Navigation for entering the field");
    // The vehicle comes back over the end of the stored pass, so it follows that pass against its
    // recorded direction, starting at the anchor. If the anchor was unset, the id becomes
    // kNoSegment and DetermineTrack goes on to search.
    m_direction = -1;
    if (m_curvedParent != nullptr)
        m_curvedParent->ResetAlternateHistory(true);
    m_justFound = 1;
    m_currentSegmentId = anchor;
}

// Decides once for the base and once for a pass whether it has to be copied into the field's
// track. If the recorder is already taking the points, the part is only marked as stored, since
// copying it too would store the line twice. The flag is 1 when steering has just been engaged and
// 0 on entering the extension.
void CurvedTrackTask::CheckForStoringExtension(std::uint8_t flag)
{
    DebugHistoryLog(Log(), "Check for storing extension");
    if (m_currentSegmentId == kNone)
        return;
    const std::uint32_t state = m_recorder.GetRecordState();
    const bool steering = IsSteeringActive();
    const bool recordsItself = steering && flag != 0 && m_recordingModeFlag != 0;
    const bool onBase = m_currentSegmentId >= m_baseFirst && m_currentSegmentId <= m_baseLast;
    if (!onBase || m_baseStored != 0) {
        std::size_t pass = 0;
        if (m_passStored != 0 || !IsOnExtensionPass(pass))
            return;
        // A pass is copied only with the recorder off and steering engaged. Plain recording
        // without the mode flag does neither, so the question stays open for a later call.
        if (state == RecordCurvedTrack::RECORD_PAUSED || recordsItself)
            m_passStored = 1;
        else if (state == RecordCurvedTrack::RECORD_OFF && steering)
            StoreExtensionPass(pass);
        return;
    }
    if (state == RecordCurvedTrack::RECORD_PAUSED || state == RecordCurvedTrack::RECORD_ON || recordsItself)
        m_baseStored = 1;
    else if (steering)
        StoreExtensionBase();
}

// The text is used as the format and takes one unsigned value, the marker's index. Markers occupy
// an index like points do, so m_pointCount has to grow with them or later segment ids would be
// off.
void CurvedTrackTask::AppendEndMarkerCounted(const char* text)
{
    m_recordedData.AppendEndMarker();
    DebugHistoryLog(Log(), text, m_pointCount);
    ++m_pointCount;
}

void CurvedTrackTask::AppendExtensionPoint(bool unusable, double east, double north, float rollCosine)
{
    // A point read as unusable ends the run with a marker, so its coordinates never become part of
    // a segment.
    if (unusable) {
        AppendEndMarkerCounted("DSGCV080 - Ext, %04u");
        return;
    }
    m_recordedData.AppendPoint(east, north, rollCosine);
    LogPoint("DSGCV079 - Ext, %04u, %d.%07u, %d.%07u", m_pointCount, east, north);
    ++m_pointCount;
}

void CurvedTrackTask::StoreExtensionBase()
{
    // Without an anchor the base doesn't continue the last stored pass, and the marker keeps the
    // two from being joined.
    if (m_extensionAnchor == kNone)
        AppendEndMarkerCounted("DSGCV080 - Ext, %04u");
    double lastEast = 0.0, lastNorth = 0.0, east = 0.0, north = 0.0;
    float lastRoll = 0.0f, roll = 0.0f;
    std::uint8_t unusable = 0;
    if (m_pointCount > 0 &&
        m_recordedData.ReadPointWithEndTest(m_pointCount - 1, lastEast, lastNorth, lastRoll, unusable) == 1 &&
        m_extensionData.ReadPointWithEndTest(static_cast<std::uint32_t>(m_baseFirst), east, north, roll, unusable) == 1) {
        if (east != lastEast && north != lastNorth) {
            m_recordedData.AppendPoint(east, north, roll);
            LogPoint("DSGCV079 - Ext, %04u, %d.%07u, %d.%07u", m_pointCount, east, north);
            ++m_pointCount;
        }
        // Starts at the second point because the first was dealt with above.
        for (std::int32_t i = m_baseFirst + 1; i <= m_baseLast; ++i) {
            if (m_extensionData.ReadPointWithEndTest(static_cast<std::uint32_t>(i), east, north, roll, unusable) != 1)
                break;
            AppendExtensionPoint(unusable != 0, east, north, roll);
        }
    }
    PublishPredictedSegments(false);
    m_baseStored = 1;
}

// Lengthens the last stored pass by a straight 35000. It has to run before an end marker closes
// that pass, since it finds the last segment by the point count and appends directly behind it.
void CurvedTrackTask::ExtendLastStoredPass()
{
    CurvedTrackLineSegment last;
    if (m_pointCount <= 2 || !LoadStoredSegment(m_pointCount - 2, 1, last))
        return;
    CurvedTrackLineSegment extension;
    CurvedSegmentGeometry::ExtendSegment(extension, last, false, kStoredLead, true);
    DebugHistoryLog(Log(), "--CreateExtendedSegment,, %d.%07u, %d.%07u", DoubleIntegerPart(extension.GetEndEast()),
                    DoubleFractionE7(extension.GetEndEast()), DoubleIntegerPart(extension.GetEndNorth()),
                    DoubleFractionE7(extension.GetEndNorth()));
    CurveTrackSegmentContainer pieces;
    SplitIntoPieces(extension, kMaxPieces, pieces);
    // Only the ends are written, because each piece starts where the one before it ended. A full
    // 35000 adds two points.
    for (const CurvedTrackLineSegment& piece : pieces.Items()) {
        m_recordedData.AppendPoint(piece.GetEndEast(), piece.GetEndNorth(), piece.GetRollCosine());
        LogPoint("DSGCV079 - Ext Proj Add to last ext, %04u, %d.%07u, %d.%07u", m_pointCount, piece.GetEndEast(),
                 piece.GetEndNorth());
        ++m_pointCount;
    }
}

void CurvedTrackTask::StoreExtensionPass(std::size_t i)
{
    if (i > 1)
        return;
    ExtendLastStoredPass();
    // Closes the lengthened pass before the new one begins; without the marker a segment would
    // join the two across the headland.
    AppendEndMarkerCounted("DSGCV080 - Ext Proj, %04u");
    // The pass list runs away from the field but is stored towards it, so its last segment is
    // reversed to become the first one. The lead is then added before its start.
    CurvedTrackLineSegment far = m_extensionPass[i].Back();
    CurvedSegmentGeometry::ReverseSegment(far);
    CurvedTrackLineSegment lead;
    CurvedSegmentGeometry::ExtendSegment(lead, far, true, kStoredLead, false);
    CurveTrackSegmentContainer pieces;
    SplitIntoPieces(lead, kMaxPieces, pieces);
    // Here the starts are written, as each piece ends where the next begins and the pass's own
    // points follow the last one.
    for (const CurvedTrackLineSegment& piece : pieces.Items()) {
        m_recordedData.AppendPoint(piece.GetStartEast(), piece.GetStartNorth(), piece.GetRollCosine());
        LogPoint("DSGCV079 - Ext Proj Add to ext proj, %04u, %d.%07u, %d.%07u", m_pointCount, piece.GetStartEast(),
                 piece.GetStartNorth());
        ++m_pointCount;
    }
    double east = 0.0, north = 0.0;
    float roll = 0.0f;
    std::uint8_t unusable = 0;
    // The extension store already holds the pass from its far end towards the field, so the points
    // are copied in index order.
    for (std::int32_t k = m_passFirst[i]; k <= m_passLast[i]; ++k) {
        if (m_extensionData.ReadPointWithEndTest(static_cast<std::uint32_t>(k), east, north, roll, unusable) != 1)
            break;
        AppendExtensionPoint(unusable != 0, east, north, roll);
    }
    PublishPredictedSegments(false);
    m_passStored = 1;
}
