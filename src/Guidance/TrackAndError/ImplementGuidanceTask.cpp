/*
 * Works out the implement's own track and errors beside the machine's. Setting messages go through
 * a table into m_offset and the task's own fields. For each fix, Navigate puts the position into
 * m_alternate, determines the straight or curved track, calculates the track data and, on straight
 * tracks, derives the lateral, heading and curvature values. m_alternate borrows line and spacing
 * from the machine's track data: PrepareStraightTrack copies them in, and DetermineStraightTrack
 * only checks them. ConvertToImplementPath works on whole segment lists, apart from the fix cycle.
 */
#include "TrackAndError/ImplementGuidanceTask.hpp"

#include <cmath>
#include <cstring>
#include <vector>

#include "CurvedTrack/CurveTrackSegmentContainer.hpp"
#include "CurvedTrack/CurvedTrackOrigin.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GuidanceData/ABLine.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

// The on-line band is the single-precision 0.4 of the spacing.
constexpr double kOnLineFactor = double(0.4f);
// On curves the implement's track family is three machine spacings apart.
constexpr double kCurvedSpacingFactor = 3.0;
// How strongly the implement's displacement on a turn follows the last one.
constexpr double kOffsetFilterGain = 1.5;

DebugHistory& Periodic() { return TrackAndErrorPeriodicLog(); }
DebugHistory& CurveLog() { return ImplementGuidanceLog(); }

// Copies the bytes out instead of casting the pointer, because a value in a byte buffer need not
// be aligned for its type. The length is not known here, so the message must reach offset +
// sizeof(T): At<double>(m, 40) reads bytes 40 to 47.
template <typename T>
T At(const std::uint8_t* message, std::size_t offset)
{
    T value;
    std::memcpy(&value, message + offset, sizeof value);
    return value;
}

// A lateral offset given for the other side of the machine.
constexpr std::uint32_t kOtherSide = 2;

// Refuses infinities as well as NaN, although the log line speaks only of the latter. One such
// value let into the offset calculation would spread through every later result.
bool Finite(double value, const char* what)
{
    if (std::isfinite(value))
        return true;
    DebugHistoryLog(Periodic(), "ImplementGuidance: %s refused, not a number", what);
    return false;
}

}  // namespace

// Maps each message type to the method that takes it. A new setting needs a row here and a method
// with the same signature; the first row with a matching type wins.
const ImplementGuidanceTask::Setting ImplementGuidanceTask::kSettings[] = {
    {MT_IMPLEMENT_GUIDANCE_STATE, &ImplementGuidanceTask::TakeState},
    {MT_IMPLEMENT_GUIDANCE_MODE, &ImplementGuidanceTask::TakeMode},
    {MT_MA_MACHINE_CONNECTION_TYPE, &ImplementGuidanceTask::TakeConnectionType},
    {MT_MA_MACHINE_OFFSET, &ImplementGuidanceTask::SetMachineOffsets},
    {MT_MA_IMPLEMENT_OFFSET, &ImplementGuidanceTask::SetImplementOffsets},
    {MT_MA_IMPLEMENT_RECEIVER_OFFSET, &ImplementGuidanceTask::SetImplementReceiverOffsets},
    {MT_MACHINE_YAW_RATE, &ImplementGuidanceTask::SetYawRate},
    {MT_IMPLEMENT_CONTROL_PGAIN, &ImplementGuidanceTask::SetProportionalGain},
    {MT_IMPLEMENT_CONTROL_IGAIN, &ImplementGuidanceTask::SetIntegralGain},
    {MT_SLOPE_COMPENSATION_STATE, &ImplementGuidanceTask::SetSlopeCompensationState},
    {MT_SLOPE_COMPENSATION_VALUE, &ImplementGuidanceTask::SetSlopeCompensationValue},
    {MT_STEER_LIMITATION_STATE, &ImplementGuidanceTask::SetSteerLimitationState},
    {MT_STEER_LIMITATION_VALUE, &ImplementGuidanceTask::SetSteerLimitationValue},
};

ImplementGuidanceTask::ImplementGuidanceTask() = default;

ImplementGuidanceTask::~ImplementGuidanceTask()
{
    m_owner = nullptr;
    m_implementPath = nullptr;
}

// True means the type was recognised, not that the value was accepted: a message refused by Finite
// still answers true. False leaves the message for the caller to handle otherwise.
bool ImplementGuidanceTask::ApplySettingMessage(const std::uint8_t* message)
{
    const std::uint32_t type = At<std::uint32_t>(message, offsetof(IPCMessageHeader, MessageType));
    for (const Setting& setting : kSettings) {
        if (setting.type == type) {
            (this->*setting.apply)(message);
            return true;
        }
    }
    return false;
}

void ImplementGuidanceTask::TakeState(const std::uint8_t* m) { SetImplementGuidanceState(At<std::uint32_t>(m, 20)); }
void ImplementGuidanceTask::TakeMode(const std::uint8_t* m) { SetImplementGuidanceMode(At<std::uint32_t>(m, 20)); }

void ImplementGuidanceTask::TakeConnectionType(const std::uint8_t* m)
{
    SetMachineConnectionType(At<std::uint32_t>(m, 20));
}

// The two offsets are taken together or not at all, so a bad one never leaves a new value paired
// with an old one. The && stops at the first bad value, and only that one is logged.
void ImplementGuidanceTask::SetMachineOffsets(const std::uint8_t* m)
{
    const double connection = At<double>(m, 32);
    const double receiver = At<double>(m, 40);
    if (Finite(connection, "machine connection offset") && Finite(receiver, "machine receiver offset"))
        m_offset.SetMachineOffsets(connection, receiver);
}

// The side field is reduced to two cases: 2 is passed on as the other side, and anything else,
// such as 1 or 3, becomes 0.
void ImplementGuidanceTask::SetImplementOffsets(const std::uint8_t* m)
{
    const double inlineOffset = At<double>(m, 48);
    const double lateral = At<double>(m, 40);
    if (Finite(inlineOffset, "implement inline offset") && Finite(lateral, "implement lateral offset"))
        m_offset.SetImplementOffsets(inlineOffset, lateral, At<std::uint32_t>(m, 72) == kOtherSide ? kOtherSide : 0);
}

// Same pairing and side rule as for the implement offsets, but the fields sit at other positions
// in this message.
void ImplementGuidanceTask::SetImplementReceiverOffsets(const std::uint8_t* m)
{
    const double inlineOffset = At<double>(m, 32);
    const double lateral = At<double>(m, 24);
    if (Finite(inlineOffset, "implement receiver inline offset") && Finite(lateral, "implement receiver lateral offset"))
        m_offset.SetImplementReceiverOffsets(inlineOffset, lateral,
                                             At<std::uint32_t>(m, 40) == kOtherSide ? kOtherSide : 0);
}

// Sent in single precision; widening to double keeps NaN and infinity, so the check still catches
// them.
void ImplementGuidanceTask::SetYawRate(const std::uint8_t* m)
{
    const double rate = At<float>(m, 20);
    if (Finite(rate, "yaw rate"))
        m_offset.SetMachineYawRate(rate);
}

// The gains are integers, for which there is no NaN to refuse, so they go straight through.
void ImplementGuidanceTask::SetProportionalGain(const std::uint8_t* m)
{
    m_offset.SetProportionalGain(At<std::uint32_t>(m, 20));
}

void ImplementGuidanceTask::SetIntegralGain(const std::uint8_t* m) { m_offset.SetIntegralGain(At<std::uint32_t>(m, 20)); }

void ImplementGuidanceTask::SetSlopeCompensationState(const std::uint8_t* m)
{
    m_slopeCompensationOn = At<std::uint8_t>(m, 20) != 0;
}

void ImplementGuidanceTask::SetSlopeCompensationValue(const std::uint8_t* m)
{
    const double value = At<double>(m, 24);
    if (Finite(value, "slope compensation"))
        m_offset.SetSlopeCompensationValue(value);
}

void ImplementGuidanceTask::SetSteerLimitationState(const std::uint8_t* m)
{
    m_steerLimitationOn = At<std::uint8_t>(m, 20) != 0;
}

// Kept in the task itself, not handed to m_offset as the slope value is; a refused value leaves
// the last one in force.
void ImplementGuidanceTask::SetSteerLimitationValue(const std::uint8_t* m)
{
    const double value = At<double>(m, 24);
    if (Finite(value, "steer limitation"))
        m_steerLimitationValue = value;
}

// Only the pointers are stored and the destructor just clears the implement path, so the caller
// keeps ownership and must keep the path alive while it is set here.
void ImplementGuidanceTask::SetPaths(PathBase* current, PathBase* implement)
{
    SetCurrentPath(current);
    m_implementPath = implement;
}

// Drops what was built up while navigating: the alternate track, the local offsets, the integrator
// and the segments. The settings received by message are not assigned here. The last call also
// hands the emptied segment list to the owner, so it does not go on holding old segments.
void ImplementGuidanceTask::Exit()
{
    m_alternate.Reset();
    m_localNorth = 0.0;
    m_localEast = 0.0;
    m_predictedSegments.Clear();
    m_offset.ResetIntegrator();
    ClearPredictedAlternateSegments();
}

// Each step runs only if the ones before it succeeded, and each failure logs its own line. In mode
// 2 without a machine line, for example, DetermineStraightTrack fails, the calculation is skipped
// and the control values of the last good fix remain.
bool ImplementGuidanceTask::Navigate(const GPSPosition& fix)
{
    bool ok = m_alternate.SetCurrentPosition(fix);
    if (!ok)
        DebugHistoryLog(Periodic(), "Navigate: Could not set Alternate CurrentPosition");
    if (ok) {
        // Any mode other than 2 or 3 determines no track and goes on with whatever line
        // m_alternate already has.
        if (m_trackingMode == 2)
            ok = DetermineStraightTrack();
        else if (m_trackingMode == 3)
            ok = DetermineCurvedTrack();
        if (!ok)
            DebugHistoryLog(Periodic(), "Navigate: Could not DetermineAlternateTrack");
    }
    // The assignment inside the condition is intended: ok takes the result of the step, and the &&
    // keeps the step from running, or overwriting ok, after an earlier failure.
    if (ok && !(ok = m_alternate.CalculateTrackData()))
        DebugHistoryLog(Periodic(), "Navigate: Could not Calculate AlternateTrackData");
    if (ok && m_trackingMode == 2 && !(ok = CheckStraightTrack()))
        DebugHistoryLog(Periodic(), "Navigate: Could not CheckAlternateTrack");
    return ok;
}

// The result is stored and handed out even when the calculation fails, so the caller must test the
// answer. GetImplementLocalOffsets later reads m_implementPosition when there is no implement
// receiver, so this has to run first for each fix.
bool ImplementGuidanceTask::UpdateImplementPosition(double speed, GPSPosition& out)
{
    GPSPosition machine(GPSPosition::UNITS_MILLIMETRES);
    if (m_owner != nullptr)
        m_owner->GetGuidancePosition(machine, true);
    // Given a value up front because the result of GetHeading is not tested.
    float heading = 0.0f;
    machine.GetHeading(heading);
    GPSPosition implement(GPSPosition::UNITS_MILLIMETRES);
    const bool ok = m_offset.CalculateImplementPosition(machine, heading, speed, implement);
    m_implementPosition = implement;
    out = m_implementPosition;
    return ok;
}

bool ImplementGuidanceTask::ComputeImplementFromReceiver(const GPSPosition& machine, GPSPosition& receiver)
{
    return m_offset.ComputeImplementFromReceiver(machine, receiver);
}

// Gives the implement the machine's line, spacing and track number, so that both measure against
// the same track. Without a valid machine line it returns before dereferencing GetLine, and
// m_alternate keeps what it had.
void ImplementGuidanceTask::PrepareStraightTrack()
{
    const TrackAndErrorData& machine = GetSystemTrackAndErrorData();
    if (!machine.IsLineValid())
        return;
    m_alternate.SetTrackSpacing(machine.GetTrackSpacing());
    m_alternate.SetFixedTrackNumber(machine.GetTrackNumber());
    m_alternate.SetLine(*machine.GetLine());
}

bool ImplementGuidanceTask::DetermineStraightTrack()
{
    // Passed on for every fix, before the line is tested, so the controller follows the steering
    // state even when no track is found.
    m_offset.SetControllerEnabled(IsSteeringActive() ? 1 : 0);
    if (GetSystemTrackAndErrorData().IsLineValid())
        return m_alternate.IsLineValid();
    // Without a line there is no error to integrate; an integral left from the old line would push
    // the implement aside when the next one starts.
    m_offset.ResetIntegrator();
    return false;
}

// Comes after CalculateTrackData, since both the control values and the on-line test use the
// errors it produced. On a straight track the curvature is marked not valid.
bool ImplementGuidanceTask::CheckStraightTrack()
{
    ComputeControlData(-CONTROL_LIMIT, CONTROL_LIMIT);
    m_alternate.UpdateOnLine(kOnLineFactor);
    m_alternate.SetCurvatureValid(0);
    return true;
}

// Sets the three control values according to the mode. In controlled mode the controller's output
// is added to the implement's own error: an error of 120 with an output of -30 gives 90. In
// alternate mode the error is used as it is, 120. In any other mode the values of the last call
// stay, and are logged again.
void ImplementGuidanceTask::ComputeControlData(double lowerLimit, double upperLimit)
{
    if (m_mode == MODE_CONTROLLED) {
        const TrackAndErrorData& machine = GetSystemTrackAndErrorData();
        // Starts at zero so that, if the controller leaves it alone, the implement's own error is
        // used unchanged.
        double u = 0.0;
        // m_lateralError still holds the value of the previous call here; it is replaced just
        // after.
        m_offset.RunSteeringController(machine.GetCrossTrackError(), u, VehicleSpeed, lowerLimit, upperLimit,
                                       machine.GetHeadingError(), m_alternate.GetCurvature(),
                                       m_alternate.GetHeadingError(), m_lateralError);
        m_lateralError = m_alternate.GetCrossTrackError() + u;
        m_headingError = m_alternate.GetHeadingError();
        m_curvature = m_alternate.GetCurvature();
    } else if (m_mode == MODE_ALTERNATE) {
        m_lateralError = m_alternate.GetCrossTrackError();
        m_headingError = m_alternate.GetHeadingError();
        m_curvature = m_alternate.GetCurvature();
    }
    DebugHistoryLog(Periodic(), "le %d.%07u, he %d.%07u,  c %d.%07u", DoubleIntegerPart(m_lateralError),
                    DoubleFractionE7(m_lateralError), DoubleIntegerPart(m_headingError),
                    DoubleFractionE7(m_headingError), DoubleIntegerPart(m_curvature), DoubleFractionE7(m_curvature));
}

// Places a position on a flat plane around the curved reference. Both scales are taken at the
// reference and not at the position, so all points share one frame. A latitude 0.002 degrees above
// the reference at 111000 units per degree gives a north of 222. On failure both outputs are 0.0,
// which is also the reference point itself, so only the answer tells them apart.
bool ImplementGuidanceTask::GetLocalOffsets(double& east, double& north, const GPSPosition& position) const
{
    east = 0.0;
    north = 0.0;
    const GPSPosition* reference = m_owner != nullptr ? m_owner->GetCurvedReferencePosition() : nullptr;
    double latitude = 0.0, longitude = 0.0, referenceLatitude = 0.0, referenceLongitude = 0.0;
    double perLatitude = 0.0, perLongitude = 0.0;
    if (reference == nullptr || !position.GetLatitude(latitude) || !position.GetLongitude(longitude) ||
        !reference->GetLatitude(referenceLatitude) || !reference->GetLongitude(referenceLongitude) ||
        !reference->GetDistancePerDegreeLatitude(perLatitude) || !reference->GetDistancePerDegreeLongitude(perLongitude))
        return false;
    north = (latitude - referenceLatitude) * perLatitude;
    east = (longitude - referenceLongitude) * perLongitude;
    return true;
}

// The arguments are in and out: they arrive with the machine's offsets and change only when a
// position for the implement is found. Mind the order, north first, while GetLocalOffsets takes
// east first.
void ImplementGuidanceTask::GetImplementLocalOffsets(double& north, double& east)
{
    if (m_state != STATE_ENGAGED)
        return;
    GPSPosition implement(GPSPosition::UNITS_MILLIMETRES);
    if (m_owner != nullptr && m_owner->IsImplementReceiverAvailable()) {
        GPSPosition machine(GPSPosition::UNITS_MILLIMETRES);
        m_owner->GetGuidancePosition(machine, true);
        // The flag picks the position: true asks for the machine's, false for the implement
        // receiver's, which the next call turns in place into the implement's.
        m_owner->GetGuidancePosition(implement, false);
        if (!m_offset.ComputeImplementFromReceiver(machine, implement))
            return;
    } else if (m_mode == MODE_ALTERNATE) {
        // Without a receiver, the position last computed by UpdateImplementPosition stands in, but
        // only in alternate mode.
        implement = m_implementPosition;
    } else {
        return;
    }
    // A position the frame cannot place keeps the machine's offsets rather
    // than recording a point at the origin.
    double implementEast = 0.0;
    // Results go into local variables first because GetLocalOffsets zeroes its outputs before it
    // can fail.
    double implementNorth = 0.0;
    if (GetLocalOffsets(implementEast, implementNorth, implement)) {
        north = implementNorth;
        east = implementEast;
    }
}

bool ImplementGuidanceTask::DetermineCurvedTrack()
{
    const TrackAndErrorData& machine = GetSystemTrackAndErrorData();
    const bool machineLine = machine.IsLineValid();
    if (m_state == STATE_ENGAGED) {
        double east = 0.0;
        double north = 0.0;
        // Uses the position Navigate has just stored. If it cannot be placed in the frame, the
        // whole block is skipped and the alternate track stays as it was.
        if (GetLocalOffsets(east, north, *m_alternate.GetCurrentPosition())) {
            if (!machineLine) {
                // A machine spacing of 12 gives the implement tracks a spacing of 36. The rest of
                // this branch strips the alternate track of its number, errors and line, since
                // there is no machine line to follow.
                m_alternate.SetTrackSpacing(kCurvedSpacingFactor * machine.GetTrackSpacing());
                m_alternate.SetCurvature(0.0f);
                m_alternate.SetLateralCorrection(0.0);
                m_alternate.SetHeadingCorrection(0.0);
                m_alternate.SetOnLine(0);
                m_alternate.ClearTrackNumber();
                m_alternate.ClearFixedTrackNumber();
                m_alternate.SetLine(ABLine());
            } else {
                m_localNorth = north;
                m_localEast = east;
                m_alternate.SetTrackSpacing(kCurvedSpacingFactor * machine.GetTrackSpacing());
                m_alternate.Reset();
            }
            // The integral and the predicted segments belong to the track just dropped, so both go
            // in either branch.
            m_offset.ResetIntegrator();
            ClearPredictedAlternateSegments();
            m_offset.SetControllerEnabled(IsSteeringActive() ? 1 : 0);
        }
    }
    if (machineLine && m_segmentsChanged) {
        SetAlternateLineFromSegment();
        m_segmentsChanged = false;
    }
    return false;
}

bool ImplementGuidanceTask::SetAlternateLineFromSegment()
{
    if (!GetSystemTrackAndErrorData().IsLineValid())
        return false;
    m_currentAlternateSegment = CurvedTrackLineSegment();
    const CurvedTrackOrigin* origin = m_owner != nullptr ? m_owner->GetCurvedTrackOrigin() : nullptr;
    GPSPosition reference(GPSPosition::UNITS_MILLIMETRES);
    // The segment's coordinates are local, so without an origin they cannot become latitude and
    // longitude. This exit leaves the current line of m_alternate in place.
    if (origin == nullptr || !origin->ToGeographic(reference)) {
        DebugHistoryLog(CurveLog(), "DSGCV027");
        return false;
    }
    ABLine line;
    if (!m_currentAlternateSegment.ToABLine(line, reference)) {
        // An empty line replaces the old one, so a failed conversion cannot leave the implement
        // following a line that no longer applies.
        m_alternate.SetLine(ABLine());
        DebugHistoryLog(CurveLog(), "DSGCV026");
        return false;
    }
    m_alternate.SetLine(line);
    if (!m_alternate.IsLineValid()) {
        DebugHistoryLog(CurveLog(), "DSGCV025");
        return false;
    }
    DebugHistoryLog(CurveLog(), "DSGCV023i, %d, %d, %d, %d", int(m_currentAlternateSegment.GetStartNorth()),
                    int(m_currentAlternateSegment.GetStartEast()), int(m_currentAlternateSegment.GetEndNorth()),
                    int(m_currentAlternateSegment.GetEndEast()));
    DebugHistoryLog(CurveLog(), "DSGCV024i, %d.%07u", DoubleIntegerPart(m_currentAlternateSegment.GetHeading()),
                    DoubleFractionE7(m_currentAlternateSegment.GetHeading()));
    return true;
}

// Empties the list and passes it to the owner at once, so that the two do not differ; without an
// owner only the local list is cleared.
void ImplementGuidanceTask::ClearPredictedAlternateSegments()
{
    m_predictedSegments.Clear();
    DebugHistoryLog(CurveLog(), "DSGCV052, %u", m_predictedSegments.count);
    if (m_owner != nullptr)
        m_owner->SetCurvedPredictedSegments(m_predictedSegments);
}

// Answers only for an engaged implement in alternate mode while the machine has a valid line;
// otherwise out is left as it was.
bool ImplementGuidanceTask::GetAlternatePredictedSegments(SegmentListMessage& out) const
{
    if (m_mode != MODE_ALTERNATE || m_state != STATE_ENGAGED || !GetSystemTrackAndErrorData().IsLineValid())
        return false;
    out.segments.Clear();
    out.count = m_predictedSegments.count;
    return true;
}

// Shifts the start of each segment after the first and ties the ends to those starts, so the
// result has as many segments as the input and no gaps. With starts a, b, c and shifts d1, d2, the
// new starts are a, b + d1, c + d2, and the first segment ends at b + d1. out is cleared before
// targets is read, so the two must be different containers.
void ImplementGuidanceTask::ConvertToImplementPath(const CurveTrackSegmentContainer& targets,
                                                   CurveTrackSegmentContainer& out)
{
    out.Clear();
    // Estimator and offset filter carry state from segment to segment; without these resets a
    // second conversion would begin with the tail of the previous path.
    m_curvatureEstimator.Reset();
    m_offset.ResetOffset();
    std::vector<CurvedTrackLineSegment> converted;
    converted.reserve(targets.Size());
    const auto& items = targets.Items();
    const std::uint32_t count = static_cast<std::uint32_t>(targets.Size());
    for (auto it = items.begin(); it != items.end(); ++it) {
        const CurvedTrackLineSegment& p = *it;
        const auto following = std::next(it);
        // The last segment has no follower and is paired with itself, so the end iterator is never
        // dereferenced.
        const CurvedTrackLineSegment& next = following != items.end() ? *following : p;
        // Read before Compute on purpose of order: the previous pass gave the estimator the
        // previous segment and this one, so this is the radius at the joint where this segment
        // starts.
        const double radius = m_curvatureEstimator.GetRadius();
        m_curvatureEstimator.Compute(count, p, next, p.GetLength(), 0.0, true);

        CurvedTrackLineSegment o;
        if (converted.empty()) {
            o.SetStart(p.GetStartEast(), p.GetStartNorth());
        } else {
            double dEast = 0.0;
            double dNorth = 0.0;
            // With connection type 0 both shifts stay zero and the starts are those of the input.
            if (m_machineConnectionType != 0) {
                double angle = 0.0;
                m_offset.ComputeSteadyStateOffset(radius, angle);
                // Headings lie in [0, 360): one turn at most brings either
                // value back into its range.
                float turn = p.GetHeading() - m_lastHeading;
                // Brings the change of heading into [-180, 180). From 350 to 10 the plain
                // difference is -340, and adding 360 makes it the short turn of 20.
                if (turn >= 180.0f)
                    turn -= 360.0f;
                else if (turn < -180.0f)
                    turn += 360.0f;
                float middle = p.GetHeading() + turn / 2.0f;
                if (middle >= 360.0f)
                    middle -= 360.0f;
                else if (middle < 0.0f)
                    middle += 360.0f;
                // The length is that of the previous segment, the stretch that leads up to this
                // start.
                m_offset.FilterOffset(m_lastLength, middle, dEast, dNorth, kOffsetFilterGain);
            }
            o.SetStart(p.GetStartEast() + dEast, p.GetStartNorth() + dNorth);
            // The new segment has not been appended yet, so back() is still the previous one; its
            // end is set to this start to keep the path joined.
            converted.back().SetEnd(o.GetStartEast(), o.GetStartNorth());
        }
        converted.push_back(o);
        // Updated at the end of the pass so that the next one sees this segment as its
        // predecessor. The first pass reads neither value, so nothing left over from an earlier
        // conversion is used.
        m_lastLength = p.GetLength();
        m_lastHeading = p.GetHeading();
    }
    // The last end has no following start to take, so it is the unshifted end of the input. The
    // test also keeps Back() from being called on an empty list, for which out simply stays empty.
    if (!converted.empty())
        converted.back().SetEnd(targets.Back().GetEndEast(), targets.Back().GetEndNorth());
    // Copied only now, because a segment's end is not known until the next one has been placed.
    for (const CurvedTrackLineSegment& segment : converted)
        out.PushBack(segment);
}
