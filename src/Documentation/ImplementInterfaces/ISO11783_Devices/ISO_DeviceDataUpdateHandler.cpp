/*
 * Connects a working set's process data with the implement's objects. Registration files a target
 * under its element and DDI, and the subscribe calls also put the pair on one schedule list.
 * StartMeasurements sets up the triggers for the interval and on-change lists, Poll requests the
 * poll lists, and OnValue hands each arriving value to the targets of its pair. A refused trigger
 * moves the pair to a poll list. The tables are guarded by m_mutex; where the model lock is needed
 * too, it is taken first.
 */
#include "ISO11783_Devices/ISO_DeviceDataUpdateHandler.hpp"

#include "ISO11783_Devices/ISO_DeviceCondensedWorkState.hpp"
#include "ISO11783_Devices/ISO_DeviceFunction.hpp"
#include "ISO11783_Devices/ISO_DeviceMeter.hpp"
#include "ISO11783_Devices/ISO_DeviceMeterElement.hpp"
#include "ISO11783_Devices/ISO_DeviceOperations.hpp"
#include "ISO11783_Devices/ISO_DeviceSection.hpp"
#include "ISO11783_Devices/ISO_DeviceTotals.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "TaskController/TCE_Interface.hpp"

#include <algorithm>

// Either pointer may be null: without an engine nothing is requested or sent, and without a device
// the values meant for it are dropped.
ISO_DeviceDataUpdateHandler::ISO_DeviceDataUpdateHandler(ISO_DeviceOperations* device, TCE_Interface* engine,
                                                         std::uint8_t workingSet)
    : m_workingSet(workingSet), m_device(device), m_engine(engine)
{
}

// The caller must already hold m_mutex, which is not recursive; that is why the subscribe methods
// call this and not AddTarget. Entries are compared by kind and target together, so one object can
// be registered for the same pair under two kinds and then receives the value once for each.
void ISO_DeviceDataUpdateHandler::AddTargetLocked(std::uint16_t elementNumber, std::uint16_t ddi,
                                                  BindingKind kind, ISO_DeviceDataTarget* target)
{
    TargetList& targets = m_targets[MakeKey(elementNumber, ddi)];
    const TargetEntry entry{kind, target};
    if (std::find(targets.begin(), targets.end(), entry) == targets.end())
        targets.push_back(entry);
}

// Only routes the value and puts the pair on no schedule, so the target depends on another
// subscription or request to make the value arrive.
void ISO_DeviceDataUpdateHandler::AddTarget(std::uint16_t elementNumber, std::uint16_t ddi, BindingKind kind,
                                            ISO_DeviceDataTarget* target)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    AddTargetLocked(elementNumber, ddi, kind, target);
}

// Several targets may share a pair, and the check keeps it to one request per round. It looks at
// this list alone: a pair subscribed at two different rates stands in both lists.
void ISO_DeviceDataUpdateHandler::Join(PairList& list, Pair pair)
{
    if (std::find(list.begin(), list.end(), pair) == list.end())
        list.push_back(pair);
}

void ISO_DeviceDataUpdateHandler::SubscribeFast(std::uint16_t elementNumber, std::uint16_t ddi,
                                                bool timeIntervalAvailable, BindingKind kind,
                                                ISO_DeviceDataTarget* target)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    AddTargetLocked(elementNumber, ddi, kind, target);
    Join(timeIntervalAvailable ? m_interval200 : m_poll200, Pair{elementNumber, ddi});
}

void ISO_DeviceDataUpdateHandler::SubscribeSlow(std::uint16_t elementNumber, std::uint16_t ddi,
                                                bool timeIntervalAvailable, bool onChangeAvailable,
                                                BindingKind kind, ISO_DeviceDataTarget* target)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    AddTargetLocked(elementNumber, ddi, kind, target);
    // On-change reporting wins over a time interval, and polling is the last resort. A value that
    // offers both triggers therefore goes to m_onChange and gets no interval.
    PairList& list = onChangeAvailable ? m_onChange : timeIntervalAvailable ? m_interval2000 : m_poll2000;
    Join(list, Pair{elementNumber, ddi});
}

void ISO_DeviceDataUpdateHandler::SubscribeMedium(std::uint16_t elementNumber, std::uint16_t ddi,
                                                  bool timeIntervalAvailable, BindingKind kind,
                                                  ISO_DeviceDataTarget* target)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    AddTargetLocked(elementNumber, ddi, kind, target);
    Join(timeIntervalAvailable ? m_interval1000 : m_poll1000, Pair{elementNumber, ddi});
}

// The engine's result codes are not looked at: a value that never comes
// leaves its object as it was, and a refused trigger comes back as a
// negative acknowledgement, which turns it into polling.
void ISO_DeviceDataUpdateHandler::StartMeasurements()
{
    // The lists are copied so that m_mutex is free again before the engine is called. Pairs
    // subscribed later to an interval or on-change list get their trigger only at the next start.
    PairList interval200;
    PairList interval1000;
    PairList interval2000;
    PairList onChange;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        interval200 = m_interval200;
        interval1000 = m_interval1000;
        interval2000 = m_interval2000;
        onChange = m_onChange;
    }
    if (m_engine == nullptr)
        return;
    // The entries refer to the local copies above, which outlive both loops.
    const struct {
        const PairList& pairs;
        std::int32_t intervalMs;
    } intervals[] = {
        {interval200, kFastIntervalMs}, {interval1000, kMediumIntervalMs}, {interval2000, kSlowIntervalMs}};
    for (const auto& interval : intervals) {
        for (const Pair& pair : interval.pairs)
            m_engine->SetTimeInterval(m_workingSet, pair.elementNumber, pair.ddi, interval.intervalMs);
    }
    // The request brings the present value; the threshold only what changes.
    for (const Pair& pair : onChange) {
        m_engine->SetChangeThreshold(m_workingSet, pair.elementNumber, pair.ddi, 1);
        m_engine->RequestValue(m_workingSet, pair.elementNumber, pair.ddi);
    }
}

// Expects to be called once every kPollPeriodMs, since time is counted in calls and not read from
// a clock.
void ISO_DeviceDataUpdateHandler::Poll()
{
    PairList due;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_accumulator1000 = static_cast<std::uint16_t>(m_accumulator1000 + kPollPeriodMs);
        if (m_accumulator1000 >= kMediumIntervalMs) {
            // Starting again from zero drops any excess over the interval, so the real period is
            // the interval rounded up to whole poll periods.
            m_accumulator1000 = 0;
            due.insert(due.end(), m_poll1000.begin(), m_poll1000.end());
        }
        m_accumulator2000 = static_cast<std::uint16_t>(m_accumulator2000 + kPollPeriodMs);
        if (m_accumulator2000 >= kSlowIntervalMs) {
            m_accumulator2000 = 0;
            due.insert(due.end(), m_poll2000.begin(), m_poll2000.end());
        }
        // The fast pairs are due on every call and follow the slower ones in the request order.
        due.insert(due.end(), m_poll200.begin(), m_poll200.end());
    }
    if (m_engine == nullptr)
        return;
    for (const Pair& pair : due)
        m_engine->RequestValue(m_workingSet, pair.elementNumber, pair.ddi);
}

void ISO_DeviceDataUpdateHandler::SendValue(std::uint16_t elementNumber, std::uint16_t ddi,
                                            std::int32_t value)
{
    if (m_engine != nullptr)
        m_engine->SetValue(m_workingSet, elementNumber, ddi, value);
}

void ISO_DeviceDataUpdateHandler::OnDesignatorChanged(std::uint16_t, std::string)
{
}

void ISO_DeviceDataUpdateHandler::OnValue(std::uint16_t elementNumber, std::uint16_t ddi, std::int32_t value)
{
    // The targets are the implement's own objects, which the implement
    // interfaces task reads and changes under the model lock.
    std::lock_guard<std::recursive_mutex> model(ImplementModelLock());
    // Dispatching from a copy keeps m_mutex free, so a target or the device may call back into
    // this handler without deadlock. The copy holds plain pointers, so each target must stay alive
    // until its dispatch has ended.
    TargetList targets;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const auto it = m_targets.find(MakeKey(elementNumber, ddi));
        if (it == m_targets.end())
            return;
        targets = it->second;
    }
    for (const TargetEntry& entry : targets)
        Dispatch(entry, value);
}

namespace {

template <typename Target> Target* As(ISO_DeviceDataTarget* target)
{
    // Gives null for a null target as well as for one of another class, and Dispatch skips both.
    return dynamic_cast<Target*>(target);
}

} // namespace

// The first switch serves the kinds that go straight to their target and work without a device.
// The kinds in the second need the device to act on the value.
void ISO_DeviceDataUpdateHandler::Dispatch(const TargetEntry& entry, std::int32_t value)
{
    switch (entry.kind) {
    case BINDING_METER_ELEMENT:
        if (auto* element = As<ISO_DeviceMeterElement>(entry.target))
            element->SetFromIsoValue(value);
        return;
    case BINDING_TOTALS:
        if (auto* totals = As<ISO_DeviceTotals>(entry.target))
            totals->SetRawValue(value);
        return;
    case BINDING_CONDENSED_WORK_STATE:
        // Whether the device works is asked when the value arrives. Without a device it counts as
        // not working, so every section in the group's bit order is requested off.
        if (auto* group = As<ISO_DeviceCondensedWorkState>(entry.target))
            group->ApplyActual(static_cast<std::uint32_t>(value),
                               m_device != nullptr && m_device->IsWorking());
        return;
    case BINDING_METER_WORK_STATE:
        if (auto* meter = As<ISO_DeviceMeter>(entry.target))
            meter->SetWorkState(value);
        return;
    default:
        break;
    }
    if (m_device == nullptr)
        return;
    switch (entry.kind) {
    case BINDING_SECTION_WIDTH:
    case BINDING_SECTION_LATERAL_OFFSET:
    case BINDING_SECTION_INLINE_OFFSET:
        if (auto* section = As<ISO_DeviceSection>(entry.target))
            m_device->OnSectionValue(*section, entry.kind, value);
        return;
    // The two device kinds ignore the registered target, which may therefore be null.
    case BINDING_DEVICE_WORK_STATE:
        m_device->SetDeviceWorkState(value);
        return;
    case BINDING_DEVICE_VALUE:
        m_device->SetDeviceValue(value);
        return;
    case BINDING_FUNCTION_WORK_STATE:
        if (auto* function = As<ISO_DeviceFunction>(entry.target))
            m_device->OnFunctionWorkState(*function, value);
        return;
    case BINDING_SECTION_WORK_STATE:
        if (auto* section = As<ISO_DeviceSection>(entry.target))
            m_device->SetSectionWorkState(*section, value);
        return;
    default:
        return;
    }
}

void ISO_DeviceDataUpdateHandler::OnPDNACK(std::uint16_t elementNumber, std::uint16_t ddi,
                                           std::uint32_t errorCodes)
{
    // Other error codes leave the schedule as it is; only a refused trigger or a rejected interval
    // or threshold calls for polling.
    if ((errorCodes & (kNackTriggerNotSupported | kNackInvalidIntervalOrThreshold)) == 0)
        return;
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_targets.find(MakeKey(elementNumber, ddi)) == m_targets.end())
        return;
    const Pair pair{elementNumber, ddi};
    // A pair that is not in the source list is left alone, so all four moves can be tried without
    // knowing how it was subscribed. Once moved, it is no longer in a trigger list, and the next
    // StartMeasurements does not try the refused trigger again.
    const auto move = [&pair](PairList& from, PairList& to) {
        const auto it = std::find(from.begin(), from.end(), pair);
        if (it == from.end())
            return;
        to.push_back(pair);
        from.erase(it);
    };
    move(m_interval200, m_poll200);
    move(m_interval2000, m_poll2000);
    // There is no poll list for on-change values, so they join the slow one: a pair refused here
    // is requested every kSlowIntervalMs from then on.
    move(m_onChange, m_poll2000);
    move(m_interval1000, m_poll1000);
}

void ISO_DeviceDataUpdateHandler::OnTaskStateChanged(std::uint32_t taskState)
{
    // The device changes its state under the model lock, as with arriving values. m_mutex is not
    // held, so the device can start the measurements from within this call.
    std::lock_guard<std::recursive_mutex> model(ImplementModelLock());
    if (m_device != nullptr)
        m_device->OnTaskStatus(taskState);
}

// The getters pass their list by reference without locking, and it is first read here under the
// lock. The returned copy is complete before the guard releases, so callers can walk it while
// subscriptions change.
ISO_DeviceDataUpdateHandler::PairList ISO_DeviceDataUpdateHandler::Copy(const PairList& list) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return list;
}

ISO_DeviceDataUpdateHandler::PairList ISO_DeviceDataUpdateHandler::GetOnChangeList() const
{
    return Copy(m_onChange);
}
ISO_DeviceDataUpdateHandler::PairList ISO_DeviceDataUpdateHandler::GetInterval200List() const
{
    return Copy(m_interval200);
}
ISO_DeviceDataUpdateHandler::PairList ISO_DeviceDataUpdateHandler::GetInterval1000List() const
{
    return Copy(m_interval1000);
}
ISO_DeviceDataUpdateHandler::PairList ISO_DeviceDataUpdateHandler::GetInterval2000List() const
{
    return Copy(m_interval2000);
}
ISO_DeviceDataUpdateHandler::PairList ISO_DeviceDataUpdateHandler::GetPoll200List() const
{
    return Copy(m_poll200);
}
ISO_DeviceDataUpdateHandler::PairList ISO_DeviceDataUpdateHandler::GetPoll1000List() const
{
    return Copy(m_poll1000);
}
ISO_DeviceDataUpdateHandler::PairList ISO_DeviceDataUpdateHandler::GetPoll2000List() const
{
    return Copy(m_poll2000);
}

ISO_DeviceDataUpdateHandler::TargetList ISO_DeviceDataUpdateHandler::GetTargets(std::uint16_t elementNumber,
                                                                                std::uint16_t ddi) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // A lookup with find adds no entry for an unknown pair, which matters because OnPDNACK takes a
    // present key as a registered one. Such a pair gives an empty list.
    const auto it = m_targets.find(MakeKey(elementNumber, ddi));
    return it != m_targets.end() ? it->second : TargetList{};
}
