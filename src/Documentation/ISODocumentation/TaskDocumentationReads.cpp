/*
 * Answers questions about one task from the task data database: its latest effective time, logged
 * totals, worker, comment, products and devices. Functions that read the database open an accessor
 * and pass it to helpers that work on one already held, so several reads share it. Where
 * allocation stamps are needed, the list is fetched under an accessor, the accessor is let go, the
 * stamps are loaded, and only then are starts compared. Entries whose start is not set are passed
 * over when the latest is sought. A missing result comes back as 0, false, null, an empty list or
 * text, or a default record.
 */
#include "ISODocumentation/TaskDocumentationReads.hpp"

#include <algorithm>
#include <tuple>

#include "ISODocumentation/OptionalDateTime.hpp"
#include "ISODocumentation/TaskDocumentationSteps.hpp"
#include "ISOTaskData/AllocationStampElement.hpp"
#include "ISOTaskData/CommentAllocationElement.hpp"
#include "ISOTaskData/DataLogValueElement.hpp"
#include "ISOTaskData/DeviceAllocationElement.hpp"
#include "ISOTaskData/DeviceProcessDataElement.hpp"
#include "ISOTaskData/DeviceValuePresentationElement.hpp"
#include "ISOTaskData/ProductAllocationElement.hpp"
#include "ISOTaskData/TimeElement.hpp"
#include "ISOTaskData/ValuePresentationElement.hpp"
#include "ISOTaskData/WorkerAllocationElement.hpp"

namespace {

TaskDataDatabase* Database() { return TaskDataDatabase::GetInstance(); }

// No start at or before it is ever taken as the latest.
const DateTime kNoStart;

// An allocation without a stamp looks the same to callers as one whose stamp has no start.
template <typename Allocation>
OptionalDateTime StampStart(const Allocation& allocation)
{
    const AllocationStampElement* stamp = allocation.GetAllocationStamp();
    return stamp != nullptr ? stamp->GetStart() : OptionalDateTime{};
}

// Loaders take their own accessor: called with none held.
template <typename Allocation>
void LoadStamps(TaskDataElementList<Allocation>& allocations)
{
    for (auto& allocation : allocations)
        if (allocation)
            allocation->LoadAllocationStamp();
}

// The allocation whose stamp started latest (the first of equals) among
// those the filter keeps; none when no stamp is set and later than 1980.
template <typename Allocation, typename Keep>
const Allocation* LatestStamped(const TaskDataElementList<Allocation>& allocations, Keep keep)
{
    const Allocation* latest = nullptr;
    DateTime latestStart = kNoStart;
    for (const auto& allocation : allocations) {
        if (!allocation)
            continue;
        const OptionalDateTime start = StampStart(*allocation);
        // The strict comparison keeps the first of equal starts: with 08:00, 09:30 and 09:30 the
        // second entry wins. The filter is asked last, and a rejected entry does not move
        // latestStart, so it cannot hide an earlier one that passes.
        if (start.isSet && start.value > latestStart && keep(*allocation)) {
            latest = allocation.get();
            latestStart = start.value;
        }
    }
    return latest;
}

// The tuple compares field by field from the year down, so 5 March sorts after 28 February of the
// same year. It holds references into the entry, which must outlive it.
auto StartOf(const DeviceAllocationTimeEntry& e)
{
    return std::tie(e.startYear, e.startMonth, e.startDay, e.startHour, e.startMinute, e.startSecond);
}

bool SameStart(const DeviceAllocationTimeEntry& a, const DeviceAllocationTimeEntry& b)
{
    return StartOf(a) == StartOf(b);
}

// The task's device allocations latest first, without those whose stamp has
// no start: the query sorts the marker text of an unset start first.
std::vector<DeviceAllocationTimeEntry> StampedDeviceAllocations(TaskDataDatabaseAccessor& accessor,
                                                                std::int32_t taskId)
{
    // These are named constants because std::tie binds to variables and does not accept literals.
    constexpr std::uint16_t kFirstYear = 1980;
    constexpr std::uint16_t kJanuary = 1;
    constexpr std::uint16_t kFirstDay = 1;
    constexpr std::uint16_t kZero = 0;
    const auto noStart = std::tie(kFirstYear, kJanuary, kFirstDay, kZero, kZero, kZero);
    std::vector<DeviceAllocationTimeEntry> times = accessor.GetDeviceAllocationTimes(taskId);
    // An entry at exactly midnight on 1 January 1980 is dropped as well. The erase keeps the order
    // of the rest, so the first entry left is still the latest, which the callers rely on.
    std::erase_if(times, [&noStart](const DeviceAllocationTimeEntry& e) { return !(StartOf(e) > noStart); });
    return times;
}

std::vector<std::int32_t> LatestAllocatedDevices(TaskDataDatabaseAccessor& accessor, std::int32_t taskId)
{
    const std::vector<DeviceAllocationTimeEntry> times = StampedDeviceAllocations(accessor, taskId);
    std::vector<std::int32_t> devices;
    for (const DeviceAllocationTimeEntry& time : times) {
        // The list is latest first, so the first different start ends the group that was allocated
        // together. With device 3 at 09:00, 5 at 09:00, 3 again at 09:00 and 7 at 08:00 the result
        // is 3 and 5. The front entry exists whenever this line runs.
        if (!SameStart(time, times.front()))
            break;
        if (std::find(devices.begin(), devices.end(), time.deviceId) == devices.end())
            devices.push_back(time.deviceId);
    }
    return devices;
}

// The presentation of a total: its device's value presentation when exactly
// one has the object id, else the DDI's default without a unit.
LoggedValuePresentation PresentationOf(TaskDataDatabaseAccessor& accessor, const DeviceTotalEntry& total)
{
    LoggedValuePresentation presentation;
    presentation.ddi = static_cast<std::uint16_t>(total.ddi);
    if (const auto dvp = accessor.FindDeviceValuePresentationElementByObjectId(total.presentationObjectId)) {
        presentation.offset = dvp->GetOffset().value;
        presentation.scale = dvp->GetScale().value;
        presentation.decimals = dvp->GetNumberOfDecimals().value;
        presentation.unitDesignator = dvp->GetUnitDesignator().value;
    } else {
        const TaskDataDdiPresentation fallback = GetDefaultDdiPresentation(presentation.ddi);
        presentation.offset = fallback.offset;
        presentation.scale = fallback.scale;
        presentation.decimals = fallback.decimals;
    }
    return presentation;
}

}  // namespace

namespace isodocsteps {

// Multiplies step by step: 0 decimals give 1.0 and 2 give 100.0. The result is exact up to 22
// decimals, and even 255 stays within the range of a double.
double PowerOfTen(std::uint8_t decimals)
{
    double power = 1.0;
    for (std::uint8_t i = 0; i < decimals; ++i)
        power *= 10.0;
    return power;
}

std::unique_ptr<TimeElement> LatestEffectiveTime(TaskDataDatabaseAccessor& accessor, std::int32_t taskId)
{
    constexpr std::int32_t kEffectiveTime = 4;
    std::unique_ptr<TimeElement> latest;
    DateTime latestStart = kNoStart;
    for (auto& time : accessor.GetTimeElementsByParent(taskId)) {
        const OptionalDateTime start = time->GetStart();
        // Other types of time are ignored however late they start. The start was copied before the
        // element is moved out of the list, and the emptied slot is not visited again.
        if (time->GetType() == kEffectiveTime && start.isSet && start.value > latestStart) {
            latestStart = start.value;
            latest = std::move(time);
        }
    }
    return latest;
}

// Returns 0 when the task has no effective time with a start; callers test for 0 before they look
// for logged values.
std::int32_t LatestEffectiveTimeId(TaskDataDatabaseAccessor& accessor, std::int32_t taskId)
{
    const std::unique_ptr<TimeElement> latest = LatestEffectiveTime(accessor, taskId);
    return latest ? latest->GetElementId().id : 0;
}

// Looks first in the latest effective time and then in all the task's times, of whatever type, for
// the latest one that logged this DDI. Without an effective time the answer is 0 and the other
// times are not searched.
std::int32_t FindLoggedValueId(TaskDataDatabaseAccessor& accessor, std::int32_t taskId, std::uint16_t ddi)
{
    const std::int32_t latestTimeId = LatestEffectiveTimeId(accessor, taskId);
    if (latestTimeId == 0)
        return 0;
    if (const auto logged = accessor.FindDataLogValueElement(latestTimeId, ddi))
        return logged->GetElementId().id;
    DateTime best = kNoStart;
    std::int32_t found = 0;
    for (const auto& time : accessor.GetTimeElementsByParent(taskId)) {
        const OptionalDateTime start = time->GetStart();
        if (!start.isSet || !(start.value > best))
            continue;
        // The best start moves only on a hit, so a later time without the DDI does not hide an
        // earlier one that has it. If 08:00 and 09:00 logged the DDI and 10:00 did not, the value
        // of 09:00 is found.
        if (const auto logged = accessor.FindDataLogValueElement(time->GetElementId().id, ddi)) {
            found = logged->GetElementId().id;
            best = start.value;
        }
    }
    return found;
}

TaskDataDisplayRecord ReadProductAllocation(TaskDataDatabaseAccessor& accessor, std::int32_t productAllocationId)
{
    TaskDataDisplayRecord rate;
    // The allocation holds only the whole-number amount; the unit and decimals come from the value
    // presentation it refers to. If either element is missing, the default record is returned, so
    // an amount is not shown without its decimals.
    const auto allocation = accessor.GetProductAllocationElement(productAllocationId);
    if (!allocation)
        return rate;
    const auto presentation = accessor.GetValuePresentationElement(allocation->GetValuePresentationIdRef().id);
    if (!presentation)
        return rate;
    rate.label = presentation->GetUnitDesignator().value;
    rate.decimals = presentation->GetNumberOfDecimals().value;
    // A division, not a multiplication by the presentation's scale: 1235 with
    // 2 decimals is exactly the double nearest 12.35.
    rate.value = static_cast<double>(allocation->GetAmountValue().value) / PowerOfTen(rate.decimals);
    return rate;
}

}  // namespace isodocsteps

std::int32_t GetLatestTaskTimeId(std::int32_t taskId)
{
    TaskDataDatabaseAccessor accessor(Database());
    return isodocsteps::LatestEffectiveTimeId(accessor, taskId);
}

std::unique_ptr<TimeElement> GetLatestTaskTime(std::int32_t taskId)
{
    TaskDataDatabaseAccessor accessor(Database());
    return isodocsteps::LatestEffectiveTime(accessor, taskId);
}

TaskDataElementList<DataLogValueElement> GetLatestTimeLogValues(std::int32_t taskId)
{
    TaskDataDatabaseAccessor accessor(Database());
    // The time is found and its values are read under the same accessor.
    const std::int32_t timeId = isodocsteps::LatestEffectiveTimeId(accessor, taskId);
    if (timeId == 0)
        return {};
    return accessor.GetDataLogValueElementsByParent(timeId);
}

std::int32_t GetLoggedValue(std::int32_t taskId, std::int32_t timeId, std::uint16_t ddi)
{
    TaskDataDatabaseAccessor accessor(Database());
    // The time asked for comes first; the task's other times are searched only when it has no
    // value for the DDI.
    if (const auto logged = accessor.FindDataLogValueElement(timeId, ddi))
        return logged->GetValue().value;
    DateTime latest = kNoStart;
    bool found = false;
    std::int32_t value = 0;
    for (const auto& time : accessor.GetTimeElementsByParent(taskId)) {
        const OptionalDateTime start = time->GetStart();
        if (!start.isSet || (found && !(start.value > latest)))
            continue;
        latest = start.value;
        if (const auto logged = accessor.FindDataLogValueElement(time->GetElementId().id, ddi)) {
            value = logged->GetValue().value;
            found = true;
        }
    }
    // The result is 0 both for a logged zero and when no value was found. A caller that must tell
    // them apart can use FindLoggedValueId, whose 0 means none.
    return value;
}

std::int32_t FindLoggedValueId(std::int32_t taskId, std::uint16_t ddi)
{
    TaskDataDatabaseAccessor accessor(Database());
    return isodocsteps::FindLoggedValueId(accessor, taskId, ddi);
}

std::int32_t GetLatestTaskWorker(std::int32_t taskId)
{
    // The list is declared outside the inner scope so that it outlives the accessor, which must be
    // gone before LoadStamps runs.
    TaskDataElementList<WorkerAllocationElement> workers;
    {
        TaskDataDatabaseAccessor accessor(Database());
        workers = accessor.GetWorkerAllocationElementsByParent(taskId);
    }
    LoadStamps(workers);
    const WorkerAllocationElement* latest = LatestStamped(workers, [](const auto&) { return true; });
    // The pointer refers into the local list, so the id is read before the function returns. With
    // no usable stamp the worker is 0.
    return latest != nullptr ? latest->GetWorkerIdRef().id : 0;
}

std::string GetLatestComment(std::int32_t taskId)
{
    TaskDataElementList<CommentAllocationElement> comments;
    {
        TaskDataDatabaseAccessor accessor(Database());
        comments = accessor.GetCommentAllocationElementsByParent(taskId);
    }
    LoadStamps(comments);
    // Comments without text do not count: after a text at 08:00 and an empty comment at 09:00, the
    // text of 08:00 is returned.
    const CommentAllocationElement* latest = LatestStamped(comments, [](const CommentAllocationElement& comment) {
        const OptionalValue<std::string> text = comment.GetFreeCommentText();
        return text.isSet && !text.value.empty();
    });
    return latest != nullptr ? latest->GetFreeCommentText().value : std::string();
}

TaskDataElementList<ProductAllocationElement> GetProductAllocations(std::int32_t taskId)
{
    TaskDataElementList<ProductAllocationElement> allocations;
    {
        TaskDataDatabaseAccessor accessor(Database());
        allocations = accessor.GetProductAllocationElementsByParent(taskId);
    }
    // The stamps are loaded here so that the list can go straight to LatestStamped or
    // FilterProductAllocations, which read starts but do not load them.
    LoadStamps(allocations);
    return allocations;
}

LatestProductAllocation GetLatestProductAllocation(std::int32_t taskId)
{
    // This call opens and releases its own accessor, so the one for the rate is opened only
    // afterwards. The list must stay alive while the pointer to its latest entry is in use.
    const TaskDataElementList<ProductAllocationElement> allocations = GetProductAllocations(taskId);
    const ProductAllocationElement* latest = LatestStamped(allocations, [](const auto&) { return true; });
    LatestProductAllocation result;
    if (latest == nullptr)
        return result;
    result.productId = latest->GetProductIdRef().id;
    TaskDataDatabaseAccessor accessor(Database());
    result.rate = isodocsteps::ReadProductAllocation(accessor, latest->GetElementId().id);
    return result;
}

TaskDataDisplayRecord ReadProductAllocation(std::int32_t productAllocationId)
{
    TaskDataDatabaseAccessor accessor(Database());
    return isodocsteps::ReadProductAllocation(accessor, productAllocationId);
}

// Keeps the allocations that started in the time window and share the product and value
// presentation of the first one kept, so their amounts have the same unit and decimals. The
// returned pointers belong to the list passed in and are valid only as long as its elements are.
std::vector<ProductAllocationElement*> FilterProductAllocations(
    const TaskDataElementList<ProductAllocationElement>& allocations, const DateTime& from, const DateTime& to)
{
    std::vector<ProductAllocationElement*> kept;
    for (const auto& allocation : allocations) {
        if (!allocation)
            continue;
        const OptionalDateTime start = StampStart(*allocation);
        // The window includes its beginning and excludes its end, so an allocation on the border
        // of two adjoining windows falls into just one. For 08:00 to 10:00, a start at 08:00 is
        // kept and one at 10:00 is not.
        if (!start.isSet || start.value < from || !(start.value < to))
            continue;
        // The first match sets the product and presentation. With products 4, 7 and 4 in the
        // window, all with one presentation, the first and third are kept; list order decides, not
        // the latest start.
        if (!kept.empty() && (allocation->GetProductIdRef() != kept.front()->GetProductIdRef() ||
                              allocation->GetValuePresentationIdRef() != kept.front()->GetValuePresentationIdRef()))
            continue;
        kept.push_back(allocation.get());
    }
    return kept;
}

LatestDeviceAllocation GetLatestDeviceAllocation(std::int32_t taskId)
{
    TaskDataDatabaseAccessor accessor(Database());
    const std::vector<DeviceAllocationTimeEntry> times = StampedDeviceAllocations(accessor, taskId);
    if (times.empty())
        return {};
    // Only with exactly two stamped allocations can the older one be chosen, namely when the
    // latest one's device has no process data. If device 3 started at 09:00 without process data
    // and device 5 at 08:00, device 5 is returned. With one allocation, or three and more, the
    // latest is taken unchecked.
    const DeviceAllocationTimeEntry& chosen =
        times.size() == 2 && !accessor.HasDeviceProcessData(times[0].deviceId) ? times[1] : times[0];
    return {chosen.deviceId, chosen.deviceAllocationId};
}

TaskDataElementList<DeviceAllocationElement> GetDeviceAllocationsByTime(std::int32_t taskId)
{
    TaskDataElementList<DeviceAllocationElement> allocations;
    {
        TaskDataDatabaseAccessor accessor(Database());
        allocations = accessor.GetDeviceAllocationElementsByParent(taskId);
    }
    LoadStamps(allocations);
    TaskDataElementList<DeviceAllocationElement> ordered;
    for (auto& allocation : allocations) {
        const OptionalDateTime start = StampStart(*allocation);
        auto place = ordered.end();
        if (start.isSet)
            place = std::find_if(ordered.begin(), ordered.end(), [&start](const auto& placed) {
                const OptionalDateTime placedStart = StampStart(*placed);
                return placedStart.isSet && placedStart.value < start.value;
            });
        ordered.insert(place, std::move(allocation));
    }
    return ordered;
}

std::vector<std::int32_t> GetLatestAllocatedDevices(std::int32_t taskId)
{
    TaskDataDatabaseAccessor accessor(Database());
    return LatestAllocatedDevices(accessor, taskId);
}

// Succeeds only when the match is unambiguous: one process data element of the device with this
// DDI and one element number for the object. On false neither output has been written, so the
// caller's values stand.
bool FindDeviceProcessData(std::uint16_t ddi, std::int32_t objectId, std::int32_t deviceId,
                           std::uint16_t& elementNumber, std::int32_t& processDataId)
{
    TaskDataDatabaseAccessor accessor(Database());
    const auto processData = accessor.GetDeviceProcessDataOfDDI(deviceId, ddi);
    if (processData.size() != 1)
        return false;
    const std::vector<std::uint16_t> numbers = accessor.GetElementNumbersOfObject(deviceId, objectId);
    if (numbers.size() != 1)
        return false;
    elementNumber = numbers.front();
    processDataId = processData.front()->GetElementId().id;
    return true;
}

// Maps the element id of each logged total in the latest effective time to the way it is shown.
// Totals that the devices declare but that time did not log are left out.
std::map<std::int32_t, LoggedValuePresentation> GetLoggedValuePresentations(std::int32_t taskId)
{
    std::map<std::int32_t, LoggedValuePresentation> presentations;
    TaskDataDatabaseAccessor accessor(Database());
    const std::int32_t timeId = isodocsteps::LatestEffectiveTimeId(accessor, taskId);
    if (timeId == 0)
        return presentations;
    // Uses the helper that takes the accessor already held, not GetLatestAllocatedDevices, which
    // would open a second one.
    for (const std::int32_t deviceId : LatestAllocatedDevices(accessor, taskId)) {
        for (const DeviceTotalEntry& total : accessor.GetDeviceTotals(deviceId)) {
            const auto logged = accessor.FindDataLogValueElement(timeId, total.ddi);
            // Logged values are found by time and DDI alone, so two devices with the same DDI lead
            // to the same element id. The map's emplace does not overwrite, so the presentation of
            // the device listed first stays.
            if (logged)
                presentations.emplace(logged->GetElementId().id, PresentationOf(accessor, total));
        }
    }
    return presentations;
}
