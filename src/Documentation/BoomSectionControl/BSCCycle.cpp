/*
 * Runs the section control cycle once per GPS message. A usable fix feeds the filters for speed,
 * acceleration, heading and yaw rate, from which come the turn radius, the present ends of each
 * section and the ends they will reach within the look-ahead time. In the running state
 * OperationUpdate then has the coverage map judge each section, marks the coverage and sends the
 * commands. The steps build on each other through shared filters and points, so their order
 * matters. Grid positions and distances are in inches, speeds in mph, and filtered headings in
 * degrees counted counterclockwise from east.
 */
#include "BoomSectionControl/BSCTask.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "BoomSectionControl/BSCBitMap.hpp"
#include "BoomSectionControl/BSCDebugHistory.hpp"
#include "BoomSectionControl/BndSpatialInterface.hpp"
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BR_BoundaryCollectionAccess.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRMeter.hpp"
#include "GPSDataObject/GPSDataObjectReader.hpp"
#include "GPSDataObject/SystemGPSDataObjectReader.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr double kSpeedToMph = 0.621;
// Below this the machine is taken as standing: heading, yaw, radius and
// acceleration keep what they had.
constexpr double kMinimumSpeed = 0.5;  // mph
// 1 / 0.002 is 500 feet, the straight radius below. The two belong together:
// CalculateLookAheadOffset treats any radius under 500 as a turn, so moving one alone would open a
// gap or a jump between straight and turning.
constexpr double kCurvatureThreshold = 0.002;  // per foot
constexpr double kStraightRadius = 500.0;  // feet
// 5280 feet in a mile over 3600 seconds in an hour.
constexpr double kMphToFeetPerSecond = 1.4666666666666666;
constexpr double kAccelerationClamp = 5.0;  // mph per second
// The single-precision 0.3 s: a decelerating or accelerating machine never
// looks less far ahead than this.
constexpr double kLookAheadFloor = 0.30000001192092896;
constexpr double kOnTimeAddition = 0.2;  // seconds
constexpr double kMinimumLookAhead = 12.0;  // inches
constexpr double kInchesPerMile = 63360.0;
constexpr double kHoursPerSecond = 0.0002777777777777778;
constexpr double kTurnLimit = 3.5;  // radians around the straight-line heading
constexpr double kDegreesToRadians = 0.017453292519944444;
constexpr double kHalfPi = 1.570796326795;
constexpr double kPi = 3.14159265359;
// 4.5 miles; the cut-off below is 4.75 miles.
constexpr double kWarningDistance = 285120.0;  // inches from the start point
// Must stay below kStartPointInGrid, which is 316416 inches: control then ends 15456 inches before
// the machine could reach the grid's western or southern edge.
constexpr double kCutOffDistance = 300960.0;
// The start point lies this far east and north of the grid origin.
constexpr double kStartPointInGrid = 103.0 * 3072.0;
constexpr std::uint32_t kGearReverse = 1;
constexpr std::uint32_t kGearUnknown = 3;
// The implement slot whose reference position places the boom.
constexpr std::uint32_t kImplementSlot = 0;
constexpr std::uint32_t kRecordingBoundary = 2;
constexpr std::uint32_t kSideLeft = 0;
constexpr std::uint32_t kSideRight = 2;
// The representation domain of the diagnostics record's distance.
constexpr std::uint32_t kDistanceDomainTag = 78;

// A look-ahead time setting in seconds; 0 when it cannot be had in seconds.
double SecondsOf(const VariableNumber& time)
{
    double t = 0.0;
    // The 0 makes a setting without a usable unit mean no look-ahead, apart from the fixed
    // addition in GetLookAheadOnTime.
    return time.GetValueInUnit(&t, "sec") == SC_SUCCESS ? t : 0.0;
}

// A look-ahead time t at speed v, stretched or shrunk by the acceleration a
// to the ground the changing speed covers in it, never below the floor.
double WhileSpeedChanges(double t, double v, double a) { return std::max((a * t * t + v * t) / v, kLookAheadFloor); }

// The two ends of a section's line through (x, y) along (c, s); an end the
// grid refuses keeps where it was.
template <typename Grid>
void PlaceEnds(const BscSection& section, double x, double y, double c, double s, BscPoint& left, BscPoint& right,
               Grid clampToGrid)
{
    // The location is the section's middle, measured along the boom. Location 60 with width 20
    // puts the left end at 50 and the right end at 70.
    for (const auto& [offset, end] : {std::pair{section.location - section.width * 0.5, &left},
                                      std::pair{section.location + section.width * 0.5, &right}}) {
        double ex = x + offset * c;
        double ey = y + offset * s;
        // On refusal the clamped coordinates are thrown away, as pulling one end to the grid's
        // edge would distort the section.
        if (clampToGrid(ex, ey) == SC_SUCCESS)
            *end = BscPoint(ex, ey);
    }
}

} // namespace

void BSCTask::HandleGPSUpdate(const IPCMessage& message)
{
    const UpdateBytes update = UpdateOf(message);
    bool usable = false;
    GPSPosition reference;
    float groundSpeed = 0.0f;
    std::uint32_t gear = kGearUnknown;
    {
        // The reader exists only in this block, so everything needed later is copied out of it:
        // speed, gear and reference position.
        SystemGPSDataObjectReader system(update.data());
        if (system.IsValidCopy() && system.IsValid()) {
            // The implement's own record is preferred for speed and gear, with the machine's as
            // fallback. The position always comes from the implement slot, and without it the fix
            // is unusable.
            const GPSDataObject* record = system.IsImplementGPSDataValid(kImplementSlot)
                                              ? system.GetImplementGPSDataObject(kImplementSlot)
                                              : system.GetMachineGPSDataObject();
            const GPSPosition* position = system.GetImplementReferencePosition(kImplementSlot);
            if (record != nullptr && position != nullptr) {
                GPSDataObjectReader gps(record);
                if (!gps.GetSpeed(groundSpeed, false))
                    groundSpeed = 0.0f;
                gear = gps.GetIntGear();
                reference = *position;
                // A fix without latitude and longitude, or one marked as copied or cleared, is
                // treated like a missing one, so old data never moves the sections.
                usable = position->IsLatLonSet() && gps.GetCopied() == 0 && !gps.IsCleared();
            }
        }
    }
    if (!usable) {
        // The timer starts only on the step from fine to missing. Further bad fixes do not restart
        // it, so it measures from the first one.
        if (m_gpsLossState == BSC_GPS_FINE) {
            m_gpsLossTimer.Start(TIMER_ONE_SHOT, GPS_LOSS_MS, GPS_LOSS_TIMER_ID);
            m_gpsLossState = BSC_GPS_MISSING;
        }
    } else {
        m_gpsLossTimer.Stop();
        m_gpsLossState = BSC_GPS_FINE;
        m_offsetPosition.Update(reference);
        double degrees = 0.0;
        if (reference.GetLongitude(degrees))
            m_longitudeFilter.Add(degrees);
        if (reference.GetLatitude(degrees))
            m_latitudeFilter.Add(degrees);
        const double speed = groundSpeed * kSpeedToMph;
        // Must come before UpdateHeading and UpdateTurnRadius, which both ask this filter whether
        // the machine is moving.
        m_speedFilter.Add(speed);
        const std::uint32_t now = Now();
        // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0
        // to 0x10 it gives 32.
        const auto elapsed = static_cast<std::int32_t>(now - m_lastGPSTime);
        m_lastGPSTime = now;
        UpdateAcceleration(speed, elapsed);
        float heading = 0.0f;
        if (m_offsetPosition.GetHeading(heading)) {
            // The fix faces the way the machine faces; backing up, it travels
            // the other way.
            if (gear == kGearReverse)
                heading = std::fmod(heading + 180.0f, 360.0f);
            // Heading first: it adds the yaw rate that UpdateTurnRadius averages.
            UpdateHeading(gear, heading, elapsed);
            UpdateTurnRadius();
        }
        if (m_model != nullptr && m_model->valid != 0 &&
            CalculateVirtualSectionPosition(m_model.get(), gear) != SC_SUCCESS)
            DebugHistoryLog(BSC_DebugHistory(), "BSC - Unable to calculate section position\n");
    }
    // Runs after unusable fixes too. OperationUpdate then judges nothing new but keeps resending
    // the last commands until the loss counts as final.
    if (m_state == BSC_STATE_RUNNING)
        OperationUpdate();
}

std::uint32_t BSCTask::UpdateAcceleration(double speed, std::int32_t elapsedMs)
{
    // Written as a negated comparison so that a speed that is not a number also counts as
    // standing.
    if (!(speed > kMinimumSpeed)) {
        m_accelerationFilter.Clear();
        return SC_FAIL;
    }
    if (elapsedMs <= 0)
        return SC_SUCCESS;
    // Milliseconds become seconds here: from 4.8 to 5.0 mph in 200 ms is 1 mph per second.
    const double a = (speed - m_lastSpeed) * 1000.0 / elapsedMs;
    m_lastSpeed = speed;
    // A jump in the speed reading is limited but keeps its sign: -12 goes in as -5.
    m_accelerationFilter.Add(std::fabs(a) < kAccelerationClamp ? a : std::copysign(kAccelerationClamp, a));
    return SC_SUCCESS;
}

// Feeds the heading filter with an angle that runs on past north instead of jumping, since
// averaging 350 and 10 would give 180. Going from 350 to 10 counts one revolution, so the filter
// gets -260 and then -280.
std::uint32_t BSCTask::UpdateHeading(std::uint32_t gear, double heading, std::int32_t elapsedMs)
{
    if (!(m_speedFilter.Average() > kMinimumSpeed))
        return SC_FAIL;
    // Headings before a change of direction say nothing of the turn after it.
    if (gear != m_previousGear) {
        // Filter and revolution count are reset together; old entries carrying another count would
        // pull the average off by whole turns.
        m_headingFilter.Clear();
        m_yawRateFilter.Clear();
        m_revolutions = 0;
        // Makes the difference below 0, so the change of direction itself does not enter the yaw
        // rate as a sudden half turn.
        m_lastHeading = heading;
    }
    m_previousGear = gear;
    double d = heading - m_lastHeading;
    if (d > 180.0) {
        --m_revolutions;
        d -= 360.0;
    } else if (d < -180.0) {
        ++m_revolutions;
        d += 360.0;
    }
    // 90 minus the compass heading gives the mathematical angle: north becomes 90, east 0.
    m_headingFilter.Add(90.0 - (m_revolutions * 360.0 + heading));
    m_lastHeading = heading;
    // The minus sign matches the turned-round angle above. A compass heading growing by 2 degrees
    // in 200 ms gives -10 degrees per second, a turn to the right.
    if (elapsedMs > 0)
        m_yawRateFilter.Add(d / elapsedMs * -1000.0);
    return SC_SUCCESS;
}

// Curvature is turning speed over ground speed. At 10 mph, 14.67 feet per second, a yaw rate of
// 0.1 radians per second gives about 0.0068 per foot and a radius near 147 feet.
std::uint32_t BSCTask::UpdateTurnRadius()
{
    if (!(m_speedFilter.Average() > kMinimumSpeed))
        return SC_FAIL;
    const double k =
        std::fabs(m_yawRateFilter.Average() * kDegreesToRadians) / (m_speedFilter.Average() * kMphToFeetPerSecond);
    // The threshold also keeps the division away from a curvature of 0 when driving straight.
    m_turnRadius = k > kCurvatureThreshold ? 1.0 / k : kStraightRadius;
    return SC_SUCCESS;
}

// Pulls both coordinates into the grid and reports SC_FAIL if either had to move. PlaceEnds uses
// that result to leave the end where it was.
std::uint32_t BSCTask::ClampToGrid(double& x, double& y)
{
    std::uint32_t result = SC_SUCCESS;
    const auto clamp = [&result](double& v) {
        if (v < 0.0) {
            v = 0.0;
            result = SC_FAIL;
        } else if (v > BSC_LARGEST_COORDINATE) {
            v = BSC_LARGEST_COORDINATE;
            result = SC_FAIL;
        }
    };
    clamp(x);
    clamp(y);
    if (m_state == BSC_STATE_RUNNING) {
        const bool outside = result != SC_SUCCESS;
        // Logged on a change only; otherwise a machine outside the grid would fill the history
        // with every point.
        if (outside != m_outOfGrid) {
            DebugHistoryLog(BSC_DebugHistory(), outside ? "BSC: Position outside maximum boundary."
                                                        : "BSC: Position back inside maximum boundary.");
            m_outOfGrid = outside;
        }
    }
    return result;
}

// Places every section for the current fix: the geographic position is projected to local
// coordinates and taken relative to the grid origin, then the section ends are laid out square to
// the heading. It leaves m_currentLocal set, which CalculateLookAheadPositions relies on.
std::uint32_t BSCTask::CalculateVirtualSectionPosition(BSCDataObject* model, std::uint32_t gear)
{
    double longitude = 0.0;
    double latitude = 0.0;
    if (m_gridOrigin == nullptr || m_currentLocal == nullptr || m_currentGeographic == nullptr ||
        !m_offsetPosition.GetLongitude(longitude) || !m_offsetPosition.GetLatitude(latitude)) {
        DebugHistoryLog(BSC_DebugHistory(),
                        "ERROR - CalculateVirtualSectionPosition() - Could not create temporary points");
        return SC_FAIL;
    }
    m_currentGeographic->SetXY(longitude, latitude);
    m_currentGeographic->ProjectTo(m_currentLocal);
    const double localX = m_currentLocal->GetX();
    const double localY = m_currentLocal->GetY();
    const double originX = m_gridOrigin->GetX();
    const double originY = m_gridOrigin->GetY();

    // The start point sits at kStartPointInGrid from the origin on both axes, so this is the
    // offset from the start point, not from the grid's corner.
    const double rx = localX - (originX + kStartPointInGrid);
    const double ry = localY - (originY + kStartPointInGrid);
    const double distance = m_state >= BSC_STATE_LOAD_BOUNDARIES ? std::sqrt(rx * rx + ry * ry) : 0.0;
    m_diagnostics.distance.SetValueWithUnitId(kDistanceDomainTag, kGridUnit, distance);
    if (m_state == BSC_STATE_RUNNING && m_settings.controlMode == 1) {
        std::uint8_t warning = 0;
        if (distance > kCutOffDistance) {
            // Switching control off also ends this check, as it runs only in control mode 1. A
            // distance of 290000 inches merely warns, 301000 gets here.
            m_settings.controlMode = 0;
            SendAvailability(m_available, 0);
            DebugHistoryLog(BSC_DebugHistory(), "BSC: Too far from field. disFromFieldCenter: %.2f", distance);
            warning = 2;
        } else if (distance > kWarningDistance) {
            warning = 1;
        }
        // Once control was switched off for distance, the next warning goes
        // out whatever it is, so the page learns control may work again.
        if (warning != m_lastWarningSent || m_lastWarningSent == 2) {
            SendUIItem(BSC_ITEM_DISTANCE_WARNING, warning);
            m_lastWarningSent = warning;
        }
    }

    // The direction from the left end to the right end. Facing north the average is 90, less 90
    // gives 0, and right is east. Backing up, the heading holds the direction of travel, south or
    // -90, so 90 is added and right is east again.
    const double theta = m_headingFilter.Average() * kDegreesToRadians + (gear == kGearReverse ? kHalfPi : -kHalfPi);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double x = localX - originX;
    const double y = localY - originY;
    const auto clamp = [this](double& ex, double& ey) { return ClampToGrid(ex, ey); };
    if (model != nullptr) {
        for (BscSection* section : model->sections) {
            // Saved before the new ends are placed, so each section holds both its last and its
            // present line. An end refused by the grid then has the same point in both.
            section->previousLeft = section->currentLeft;
            section->previousRight = section->currentRight;
            PlaceEnds(*section, x, y, c, s, section->currentLeft, section->currentRight, clamp);
            // With no earlier fix, both lines are made equal; otherwise a strip would stretch from
            // whatever the ends held before.
            if (m_firstPosition) {
                section->previousLeft = section->currentLeft;
                section->previousRight = section->currentRight;
            }
        }
    }
    m_firstPosition = false;
    CalculateLookAheadPositions(model, gear);
    return SC_SUCCESS;
}

// Speeding up lengthens the time, slowing down leaves it as set. With 1 s set, 10 mph and 2 mph
// per second it is (2 + 10) / 10 = 1.2 s, plus the addition 1.4 s.
double BSCTask::GetLookAheadOnTime()
{
    const double t = SecondsOf(m_settings.lookAheadOnTime);
    const double v = m_speedFilter.Average();
    const double a = m_accelerationFilter.Average();
    return (v > kMinimumSpeed && a > 0.0 ? WhileSpeedChanges(t, v, a) : t) + kOnTimeAddition;
}

// The mirror case: only slowing down counts, and it shortens. With 1 s, 10 mph and -2 mph per
// second the result is 0.8 s; hard braking stops at the floor of about 0.3 s.
double BSCTask::GetLookAheadOffTime()
{
    const double t = SecondsOf(m_settings.lookAheadOffTime);
    const double v = m_speedFilter.Average();
    const double a = m_accelerationFilter.Average();
    return v > kMinimumSpeed && a < 0.0 ? WhileSpeedChanges(t, v, a) : t;
}

// Gives the movement expected within the given seconds, and the direction of the section line at
// its end. Straight ahead this is speed times time; in a turn it is the chord of the arc, with the
// line turned by the full angle.
void BSCTask::CalculateLookAheadOffset(double seconds, std::uint32_t gear, double& dx, double& dy, double& angle)
{
    const double h = m_headingFilter.Average() * kDegreesToRadians;
    double distance = 0.0;
    double direction = h;
    double endHeading = h;
    if (!(m_turnRadius < kStraightRadius)) {
        // Remembered while driving straight, as the reference around which the next turn's
        // look-ahead is limited.
        m_straightLineHeading = h;
        // At 10 mph, one second is 176 inches.
        distance = m_speedFilter.Average() * seconds * kInchesPerMile * kHoursPerSecond;
    } else {
        const double turn = m_yawRateFilter.Average() * seconds * kDegreesToRadians;
        // The chord of the arc the machine drives in that time, in inches.
        distance = std::fabs(24.0 * m_turnRadius * std::sin(turn * 0.5));
        // The boom ends up turned by the whole angle, while the way there, the chord, points along
        // half of it. With a radius of 100 feet and a turn of 0.2 radians the chord is about 239.6
        // inches.
        endHeading = h + turn;
        direction = h + turn * 0.5;
        // Within the limit the prediction is held inside it: straight heading 0, heading 3.4 and
        // turn 0.3 would end at 3.7 and are cut to 3.5. Once the heading itself is past the limit,
        // the turn is no longer projected at all.
        if (std::fabs(h - m_straightLineHeading) < kTurnLimit) {
            const double low = m_straightLineHeading - kTurnLimit;
            const double high = m_straightLineHeading + kTurnLimit;
            endHeading = std::clamp(endHeading, low, high);
            direction = std::clamp(direction, low, high);
        } else {
            endHeading = h;
            direction = h;
        }
    }
    // A short look-ahead is raised to 12 inches, but only above the model's minimum speed, so a
    // nearly standing machine does not look ahead of where it is.
    if (m_model != nullptr && std::fabs(distance) < kMinimumLookAhead &&
        std::fabs(m_speedFilter.Average()) > m_model->minimumSpeed)
        distance = std::copysign(kMinimumLookAhead, distance);
    dx = std::cos(direction) * distance;
    dy = std::sin(direction) * distance;
    angle = endHeading + (gear == kGearReverse ? kHalfPi : -kHalfPi);
}

void BSCTask::CalculateLookAheadPositions(BSCDataObject* model, std::uint32_t gear)
{
    if (model == nullptr || m_currentLocal == nullptr || m_gridOrigin == nullptr)
        return;
    const double x = m_currentLocal->GetX() - m_gridOrigin->GetX();
    const double y = m_currentLocal->GetY() - m_gridOrigin->GetY();
    struct Set {
        BscPoint point;
        double c;
        double s;
    };
    const auto set = [&](double seconds) {
        double dx = 0.0;
        double dy = 0.0;
        double angle = 0.0;
        CalculateLookAheadOffset(seconds, gear, dx, dy, angle);
        return Set{BscPoint(x + dx, y + dy), std::cos(angle), std::sin(angle)};
    };
    // Both sets are worked out once per fix and shared, as they depend on the machine's motion and
    // not on the single section.
    const Set on = set(GetLookAheadOnTime());
    const Set off = set(GetLookAheadOffTime());
    for (BscSection* section : model->sections) {
        // An applying section looks as far ahead as it takes to stop, one that
        // is off as far as it takes to start.
        const Set& use = section->applying != 0 ? off : on;
        PlaceEnds(*section, use.point.x, use.point.y, use.c, use.s, section->lookAheadLeft, section->lookAheadRight,
                  [this](double& ex, double& ey) { return ClampToGrid(ex, ey); });
    }
}

// Decides, marks and sends for one cycle. It needs the model, the boundary interface and the
// bitmap, and the section ends placed earlier for this fix.
void BSCTask::OperationUpdate()
{
    if (m_model == nullptr || m_boundaryInterface == nullptr || m_bitMap == nullptr || m_available == 0)
        return;
    BSCDataObject& model = *m_model;
    model.changed = 0;
    BR_BoundaryCollectionAccess access(m_boundaryHolder, 0);
    const BR_BoundaryCollection* collection = access.GetCollection();
    if (collection == nullptr)
        return;
    // The interface's boundaries must belong to the same version as the collection; otherwise
    // sections would be judged against boundaries that have since changed. The cycle is left out,
    // sending included.
    if (collection->GetVersion() != m_boundaryInterface->GetVersion()) {
        DebugHistoryLog(BSC_DebugHistory(), "BSCTask::OperationUpdate - BoundaryCollection version mismatch!");
        return;
    }
    // The recording task empties its collection when it lets go of the
    // field's boundaries (as at the program's stop) and fills it with the
    // next field's: only the current field's own collection tells where the
    // field is. Without it, or without apps data, no section is judged on.
    const bool judged = !m_appsDataGone && collection->GetFieldId() == m_currentFieldId;
    const double speed = std::fabs(m_speedFilter.Average());
    const bool perMeterSlots = model.equipmentType == 7 || model.equipmentType == 4;
    std::uint8_t position = 0;
    bool firstMeter = true;
    for (const FDSRMeter* meter : model.meters) {
        if (meter == nullptr)
            continue;
        const std::vector<std::uint32_t> ids = meter->SectionIds;
        // While the fix is missing nothing is judged or marked, and each section keeps its last
        // command for the resending below.
        if (m_gpsLossState == BSC_GPS_FINE) {
            for (std::uint32_t id : ids) {
                BscSection* section = model.FindSection(id);
                if (section == nullptr) {
                    DebugHistoryLog(BSC_DebugHistory(), "BSCTask - Invalid section.\n");
                } else {
                    // Off is the starting point: a section that is not judged, or a machine below
                    // minimum speed, ends up switched off rather than keeping its former command.
                    bool decision = false;
                    std::uint8_t status = 0;
                    if (judged && !(speed < model.minimumSpeed))
                        decision = m_bitMap->DecideSection(*section, m_boundaryInterface->GetBoundaries(),
                                                           m_localProjection.get(), m_gridOrigin, m_exteriorPercent,
                                                           m_interiorPercent, m_coveragePercent, status);
                    if ((!perMeterSlots || firstMeter) && position < BSC_MAX_SECTIONS)
                        m_diagnostics.status[0][position] = status;
                    // Both are needed, the map's decision and the section being enabled. Only a
                    // difference from the last command marks the model as changed.
                    const std::uint8_t on = decision && section->enabled != 0 ? 1 : 0;
                    if (section->commanded != on) {
                        model.changed = 1;
                        section->commanded = on;
                    }
                }
                // Counted for unknown sections too, so the diagnostics slots of those that follow
                // keep their places.
                ++position;
            }
            const std::uint32_t recording = RecordingStateWord();
            const std::uint32_t side = RecordingSide();
            // A second loop, so that all sections of this meter are decided before any of them
            // marks coverage; marking at once could let one section's strip influence its
            // neighbour's decision.
            for (std::size_t i = 0; i < ids.size(); ++i) {
                BscSection* section = model.FindSection(ids[i]);
                if (section == nullptr)
                    continue;
                if (recording == kRecordingBoundary &&
                    ((i == 0 && side == kSideLeft) || (i + 1 == ids.size() && side == kSideRight)))
                    ExtendEdgeSection(*section, side);
                m_bitMap->MarkSectionCoverage(*section);
            }
        }
        firstMeter = false;
    }
    const std::uint32_t now = Now();
    // A change goes out at once, and without one the commands are repeated every resend period.
    // The unsigned subtraction also holds across a wrap of the counter.
    if (model.changed != 0 || now - model.lastSendTime >= model.resendPeriod) {
        if (m_settings.controlMode == 1 && m_noGPSDocumentation == 0 && m_gpsLossState != BSC_GPS_LOST)
            for (const FDSRMeter* meter : model.meters)
                if (meter != nullptr)
                    SendSectionCommand(meter->MeterId, meter->SectionIds);
        // Set even when the conditions above held the sending back, so the period simply starts
        // anew.
        model.lastSendTime = now;
    }
}

void BSCTask::ExtendEdgeSection(BscSection& section, std::uint32_t side)
{
    // While a boundary is recorded on that side, the outer section marks a
    // strip beyond the boom's edge.
    static const double e = 30.0 * 0.3937008 + 16.968;
    // The vector from the right end to the left. With u = -10 and w = 0, atan gives 0 and the
    // added pi turns it west, so a left end moves 28.779 inches further west.
    const double u = section.currentLeft.x - section.currentRight.x;
    const double w = section.currentLeft.y - section.currentRight.y;
    double s = 0.0;
    if (u != 0.0)
        s = std::atan(w / u) + (u < 0.0 ? kPi : 0.0);
    else if (w > 0.0)
        s = kHalfPi;
    else if (w < 0.0)
        s = 4.7123889803850005;
    const BscPoint vector(std::cos(s) * e, std::sin(s) * e);
    // Added on the left and subtracted on the right, so either end moves away from the other. The
    // next fix takes over the moved end as the previous one, which keeps the strip joined.
    if (side == kSideLeft)
        section.currentLeft += vector;
    else
        section.currentRight -= vector;
}

// Clears every command and sends at once, without waiting for the resend period. Without control,
// without GPS documentation or after a final GPS loss the commands are cleared but not sent.
void BSCTask::SwitchSectionsOff()
{
    if (m_model == nullptr)
        return;
    BSCDataObject& model = *m_model;
    for (BscSection* section : model.sections)
        section->commanded = 0;
    if (m_settings.controlMode == 1 && m_noGPSDocumentation == 0 && m_gpsLossState != BSC_GPS_LOST)
        for (const FDSRMeter* meter : model.meters)
            if (meter != nullptr)
                SendSectionCommand(meter->MeterId, meter->SectionIds);
    model.lastSendTime = Now();
}

// Holds the sections off cycle by cycle: commands are cleared on each call but sent only once per
// resend period, so it can be called often without flooding the receivers.
void BSCTask::SuspendSections()
{
    if (m_model == nullptr)
        return;
    BSCDataObject& model = *m_model;
    // Goes by the meters' section ids, skipping ids the model does not know; SwitchSectionsOff
    // clears the model's whole section list instead.
    for (const FDSRMeter* meter : model.meters)
        if (meter != nullptr)
            for (std::uint32_t id : meter->SectionIds)
                if (BscSection* section = model.FindSection(id))
                    section->commanded = 0;
    const std::uint32_t now = Now();
    if (now - model.lastSendTime >= model.resendPeriod) {
        if (m_settings.controlMode == 1 && m_gpsLossState != BSC_GPS_LOST)
            for (const FDSRMeter* meter : model.meters)
                if (meter != nullptr)
                    SendSectionCommand(meter->MeterId, meter->SectionIds);
        model.lastSendTime = now;
    }
}
