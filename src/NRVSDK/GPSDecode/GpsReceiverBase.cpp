/*
 * Turns decoded receiver records into published ones and keeps the consumers, gears, offsets and
 * rate estimate they need. A time-out leads to PublishObject, which fills gaps from the last
 * record, applies offsets, settles the travel direction, estimates yaw from the course and
 * publishes. There is no record to work on until CreateManager succeeds; consumers registered
 * before that are kept and attached then. PublishObject does not take the receiver lock itself:
 * OnTimeout holds it around the call.
 */
#include "GPSDecode/GpsReceiverBase.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDecode/GPSDecodeLogs.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"

#include <cmath>

namespace {
// A time-out this soon after a publication raced a fix: nothing to make up.
constexpr std::uint32_t kTimeoutGuardMs = 75;
// Added to the update period when a time-out republishes: a 200 ms period gives the next time-out
// after 250 ms.
constexpr std::uint32_t kTimeoutSlackMs = 50;
constexpr std::uint32_t kRateWindowMs = 3000;
constexpr double kYawCutoffHz = 1.0;

// Only these three fields identify a subscription; a removal request matches even if its other
// fields differ.
bool SameConsumer(const IPCCommonDataRegistrationMessage& a, const IPCCommonDataRegistrationMessage& b)
{
    return a.SubscribedType == b.SubscribedType && a.ConsumerQueueId == b.ConsumerQueueId &&
           a.DomainId == b.DomainId;
}

IPCMessage AsMessage(const IPCCommonDataRegistrationMessage& r)
{
    return IPCMessage(&r, sizeof(r));
}
} // namespace

GpsReceiverBase::GpsReceiverBase(std::uint32_t periodMs, std::uint32_t timerId)
    : m_updatePeriod(periodMs), m_minimumPeriod(periodMs), m_timerId(timerId)
{
}

GpsReceiverBase::~GpsReceiverBase()
{
    m_timeoutTimer.Stop();
    m_manager.reset();
}

void GpsReceiverBase::Bind(std::uint32_t queueId, GpsReceiverOwner* owner)
{
    m_queueId = queueId;
    m_owner = owner;
    m_timeoutTimer.SetOwnerQueue(queueId);
}

// Zeroing m_lastPublication makes the next publication count as the first one, so the owner is
// notified again. The consumer list and the manager are kept, and no lock is taken here.
void GpsReceiverBase::Reset()
{
    m_lastPublication = 0;
    std::fill(std::begin(m_binding), std::end(m_binding), std::uint8_t(0));
    m_rateCode = 5;
    m_pendingRateCode = 0;
    m_copyWindowStart = 0;
    m_fixesInWindow = 0;
    m_incompleteCount = 0;
    m_latitudeOffset = 0.0;
    m_longitudeOffset = 0.0;
    m_altitudeOffset = 0.0f;
    m_machineReceiverHeight = 0.0f;
    m_implementReceiverHeight = 0.0f;
    m_courseAccumulator = 0.0;
    m_differentiator.Reset();
    m_yawFilter.Reset();
    m_direction.ResetCourseValidation();
}

void GpsReceiverBase::ReleaseManager()
{
    m_manager.reset();
}

// Null until CreateManager has succeeded and again after ReleaseManager, so callers must check.
GPSDataObject* GpsReceiverBase::GetWorkingObjectPointer()
{
    return m_manager ? static_cast<GPSDataObject*>(m_manager->GetCurrentObject()) : nullptr;
}

GPSDataObject* GpsReceiverBase::GetLastObject()
{
    return m_manager ? static_cast<GPSDataObject*>(m_manager->GetPublishedObject()) : nullptr;
}

bool GpsReceiverBase::CreateManager(std::int32_t copies)
{
    m_manager = std::make_unique<IPCDataObjectManager>(m_key, copies, &m_factory, false);
    // A manager without copies is dropped, so that a non-null m_manager means there are records to
    // fill.
    if (m_manager->GetCopyCount() == 0) {
        DebugHistoryLog(GpsDCANLog(), "CreateManager fail.");
        m_manager.reset();
        return false;
    }
    // A new manager knows no consumers: replay the list, which also holds those registered while
    // there was none.
    for (const auto& record : m_consumers)
        m_manager->AddCommonDataConsumer(AsMessage(record));
    return true;
}

std::uint32_t GpsReceiverBase::AddConsumer(const IPCMessage& registration)
{
    const auto record = registration.As<IPCCommonDataRegistrationMessage>();
    m_lock.Take();
    m_consumers.push_back(record);
    DebugHistoryLog(GpsDMainLog(), "Adding queue %u to receiver with timer %d", record.ConsumerQueueId,
                    m_timerId);
    // Without a manager the registration is only stored, and that counts as success.
    const std::uint32_t status = m_manager ? m_manager->AddCommonDataConsumer(AsMessage(record)) : SC_SUCCESS;
    m_lock.Give();
    return status;
}

std::uint32_t GpsReceiverBase::RemoveConsumer(const IPCMessage& registration)
{
    const auto record = registration.As<IPCCommonDataRegistrationMessage>();
    m_lock.Take();
    for (auto it = m_consumers.begin(); it != m_consumers.end(); ++it) {
        if (SameConsumer(*it, record)) {
            m_consumers.erase(it);
            DebugHistoryLog(GpsDMainLog(), "Removing queue %u from receiver %d", record.ConsumerQueueId,
                            m_timerId);
            // The erase has invalidated the iterator, so the loop must not go on.
            break;
        }
    }
    const std::uint32_t status =
        m_manager ? m_manager->RemoveCommonDataConsumer(AsMessage(record)) : SC_SUCCESS;
    m_lock.Give();
    return status;
}

void GpsReceiverBase::OnTimeout()
{
    // Checked before taking the lock: a time-out 40 ms after a publication returns here, one after
    // 250 ms republishes.
    if (std::uint32_t(TimestampDiff(TimerServiceGetTimestamp(), m_lastPublication.load())) < kTimeoutGuardMs)
        return;
    m_lock.Take();
    // Passing false keeps the republished record out of the fix count, so silence does not raise
    // the measured rate.
    if (GPSDataObject* working = GetWorkingObjectPointer())
        PublishObject(working, m_updatePeriod + kTimeoutSlackMs, false);
    m_lock.Give();
}

void GpsReceiverBase::CopyObject(GPSDataObject* object, const GPSDataObject* last)
{
    if (object != nullptr && last != nullptr)
        object->CopyFromPrevious(*last);
}

// These come from the task's thread while a CAN receiver may be publishing on
// the client receiver's thread: they take the receiver lock like the rest.
void GpsReceiverBase::SetBenchmarkOffsets(double latitude, double longitude, float altitude)
{
    m_lock.Take();
    m_latitudeOffset = latitude;
    m_longitudeOffset = longitude;
    m_altitudeOffset = altitude;
    m_lock.Give();
}

void GpsReceiverBase::SetReceiverHeights(double machineCm, double implementCm)
{
    m_lock.Take();
    // Centimetres to metres: 250 becomes 2.5.
    m_machineReceiverHeight = float(machineCm * 0.01);
    m_implementReceiverHeight = float(implementCm * 0.01);
    m_lock.Give();
}

void GpsReceiverBase::SetGear(std::uint32_t gear)
{
    m_lock.Take();
    m_direction.SetTransmissionDirection(gear);
    m_lock.Give();
}

void GpsReceiverBase::ToggleDirection()
{
    m_lock.Take();
    m_direction.ToggleInternalDirection();
    m_lock.Give();
}

void GpsReceiverBase::SetGearAndCourse(std::uint32_t gear, float course)
{
    m_lock.Take();
    // The course history is seeded only when the direction logic accepts the gear and course;
    // otherwise both courses stay as they were.
    if (m_direction.SetFromContext(gear, course)) {
        m_lastCourse = course;
        m_previousCourse = course;
        DebugHistoryLog(GpsDMainLog(), "Rxr Type[%d]: Gear (%u)and Course Info: %d.%07u",
                        unsigned(m_role.load()), gear, DoubleIntegerPart(course), DoubleFractionE7(course));
    }
    m_lock.Give();
}

void GpsReceiverBase::SetDirection(std::uint32_t direction)
{
    m_lock.Take();
    m_direction.SetDirection(direction);
    m_lock.Give();
}

// A measured rate must come out the same in two windows running before it is adopted: 30 fixes in
// one window make 10 pending, and a second such window makes it m_rateCode. A window without fixes
// falls back to 5 at once.
void GpsReceiverBase::UpdateRate(std::uint32_t now, bool newFix)
{
    if (std::uint32_t(TimestampDiff(now, m_rateWindowStart)) > kRateWindowMs) {
        if (m_fixesInWindow == 0) {
            m_rateCode = 5;
            m_pendingRateCode = 0;
        } else {
            // Up to 8 fixes give 1, 9 to 23 give 5, and 24 or more give 10.
            const std::uint8_t measured = m_fixesInWindow < 9 ? 1 : m_fixesInWindow > 23 ? 10 : 5;
            if (measured == m_pendingRateCode) {
                m_rateCode = measured;
                m_pendingRateCode = 0;
            } else {
                m_pendingRateCode = measured;
                m_direction.SetRequiredCount(measured == 1 ? 1 : measured == 10 ? 8 : 4);
            }
        }
        m_rateWindowStart = now;
        m_fixesInWindow = 0;
    }
    // Counted after the window check, so a fix that closes one window belongs to the next.
    if (newFix)
        ++m_fixesInWindow;
}

void GpsReceiverBase::PublishObject(GPSDataObject* object, std::uint32_t timeoutMs, bool newFix)
{
    if (object == nullptr)
        return;
    // Every handler fills its working copy under the copy's own lock: a
    // consumer late with an update of an earlier round reads the copy under
    // that lock when its update names it. The lock goes back before the copy
    // is published, which takes the next copy's lock: one copy held while
    // taking the next would chain the rotating copies into a ring.
    IPCDataObjectAccessor filling(object);
    const std::uint32_t now = TimerServiceGetTimestamp();
    // Armed on each publication, time-outs included, so a silent receiver keeps being republished.
    m_timeoutTimer.Start(TIMER_ONE_SHOT, timeoutMs, m_timerId);

    GPSDataObjectWriter writer(object);
    const bool incomplete = !writer.IsCleared() && !writer.IsComplete();
    const std::uint32_t valid = writer.GetValid();
    float rawCourse = 0.0f;
    float rawSpeed = 0.0f;
    // Read before the record may be overwritten below, so the direction logic gets what the
    // receiver sent and not values copied from the last record.
    const bool courseValid = writer.GetCourse(rawCourse, false);
    const bool speedValid = writer.GetSpeed(rawSpeed, false);
    GPSDataObject* last = GetLastObject();

    if (incomplete) {
        ++m_incompleteCount;
        if (last != nullptr) {
            DebugHistoryLog(GpsDPeriodicLog(), "Object Not Complete (%u): CopyObject() - %08X",
                            m_incompleteCount, valid);
            CopyObject(object, last);
        } else {
            DebugHistoryLog(GpsDPeriodicLog(), "Object Not Complete (%u): ResetToDefault() - %08X",
                            m_incompleteCount, valid);
            object->ResetToDefault();
        }
    } else {
        // Offsets are applied only on this branch: a record copied from the last publication
        // already carries them, and adding them again would shift the position with each copy.
        m_incompleteCount = 0;
        GPSPosition position;
        if (writer.GetPosition(position, false)) {
            double latitude = 0.0;
            double longitude = 0.0;
            if (position.GetLatitude(latitude) && position.GetLongitude(longitude)) {
                writer.SetLatitude(latitude + m_latitudeOffset);
                writer.SetLongitude(longitude + m_longitudeOffset);
            }
        }
        float altitude = 0.0f;
        if (writer.GetAltitude(altitude)) {
            const float height =
                m_role == GPS_ROLE_IMPLEMENT ? m_implementReceiverHeight : m_machineReceiverHeight;
            // With an altitude of 100, an offset of 0.5 and a receiver height of 2.5, the record
            // gets 98.
            writer.SetAltitude((m_altitudeOffset + altitude) - height);
        }
    }

    m_direction.Update(speedValid, rawSpeed, courseValid, rawCourse);
    writer.SetIntGear(m_direction.GetInternalDirection());
    writer.SetRVXGear(m_direction.GetTransmissionDirection());
    writer.SetNavDirection(m_direction.GetNavDirection());
    float travelCourse = 0.0f;
    const bool travelCourseValid = writer.GetCourse(travelCourse, true);
    double receiverYaw = 0.0;
    const bool receiverYawValid = writer.GetYaw(receiverYaw);

    double estimatedYaw = 0.0;
    if (travelCourseValid) {
        // Unwraps the course so that crossing north is no jump: from 359 to 1 the difference of
        // -358 becomes +2 and the accumulator goes to 361. The differentiator would otherwise see
        // a huge turn rate.
        double diff = double(travelCourse) - m_courseAccumulator;
        while (diff > 180.0)
            diff -= 360.0;
        while (diff < -180.0)
            diff += 360.0;
        m_courseAccumulator += diff;
        const double rate = m_differentiator.Update(m_courseAccumulator);
        DebugHistoryLog(GpsDPeriodicLog(), "Course Accumulator=%d.%07u, YawDiff=%d.%07u",
                        DoubleIntegerPart(m_courseAccumulator), DoubleFractionE7(m_courseAccumulator),
                        DoubleIntegerPart(rate), DoubleFractionE7(rate));
        estimatedYaw = m_yawFilter.Filter(kYawCutoffHz, rate);
    }

    double previousYaw = 0.0;
    if (last != nullptr) {
        if (writer.IsCleared()) {
            // Zero means no run of cleared records is open. The first one starts the window, and
            // until kCopyWindowMs has passed the last record is copied in; later ones go out
            // cleared. A record that is not cleared ends the run.
            if (m_copyWindowStart == 0)
                m_copyWindowStart = now;
            if (std::uint32_t(TimestampDiff(now, m_copyWindowStart)) < kCopyWindowMs)
                CopyObject(object, last);
        } else {
            m_copyWindowStart = 0;
        }
        GPSDataObjectReader(last).GetYaw(previousYaw);
    }

    UpdateRate(now, newFix);

    // Zero marks that nothing was published since Reset, so the owner hears of the receiver once
    // per activation.
    if (m_lastPublication == 0) {
        m_lastPublication = now;
        if (m_owner != nullptr)
            m_owner->ReceiverBecameActive();
    }

    if (newFix)
        writer.SetUpdateRate(m_rateCode);
    writer.SetImplRcvr(m_role == GPS_ROLE_IMPLEMENT);
    // A record still cleared here gets no filler values, so consumers can tell it from a fix.
    if (!writer.IsCleared()) {
        double roll = 0.0;
        if (!writer.GetRoll(roll)) {
            writer.SetRoll(0.0);
            // Roll and its cosine are set together to stay consistent: the cosine of 0 is 1.
            writer.SetCosineRoll(1.0);
        }
        if (!receiverYawValid) {
            float course = 0.0f;
            const bool hasCourse = writer.GetCourse(course, false);
            // The receiver's own yaw wins. Failing that, a copied record or one without a course
            // repeats the last published yaw (0 if there is none), and only a fresh course uses
            // the estimate.
            writer.SetYaw(writer.GetCopied() != 0 || !hasCourse ? previousYaw : estimatedYaw);
        }
    }

    object->Log(&GpsDPeriodicLog());
    m_publishPending = false;
    filling.Release();
    // Not waiting on a full consumer queue: the decode task is a consumer of
    // its own receivers, and a producer must never block on itself.
    object->Publish(0, 0, nullptr);
    // The time was taken on entry, so the guard in OnTimeout counts from there and not from the
    // end of Publish.
    m_lastPublication = now;
}
