/*
 * Turns ground speed into driven distance, worked area and work rate, and converts the counts into
 * the figures the windows show. DistanceCount and AreaCount add a fixed time's worth of travel per
 * call, so the totals hold only at the call rate their factors assume. Trip, total and area
 * remainders live in the work state, while the two area counters live in the settings image and
 * are marked for saving when the machine slows down. Window captions pass through a ring that one
 * function fills and another empties.
 */
#include "KXD4/FwWork.hpp"

#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwAreas.hpp"
#include "KXD4/FwSpeed.hpp"

namespace {

WorkState g_work;

constexpr std::size_t kEeWidth = 56;
constexpr std::size_t kEeArea[2] = {64, 68};
constexpr std::size_t kEeInterval[2] = {72, 74};
constexpr std::size_t kEeCountingMode = 441;
constexpr std::size_t kEeReference[2] = {444, 447};
constexpr std::uint8_t kReminderWarning[2] = {14, 15};

std::uint32_t Le32At(std::size_t offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | eeImage[offset + static_cast<std::size_t>(i)];
    return value;
}

void PutLe32At(std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        eeImage[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

void MarkAreaCounters()
{
    EeMarkDirty(kEeArea[0], 4);
    EeMarkDirty(kEeArea[1], 4);
}

}  // namespace

WorkState& Work()
{
    return g_work;
}

void WorkReset()
{
    g_work = WorkState{};
}

std::uint32_t AreaCounter(int which)
{
    return Le32At(kEeArea[which == 2 ? 1 : 0]);
}

std::uint16_t WorkWidthCm()
{
    return static_cast<std::uint16_t>(eeImage[kEeWidth] | eeImage[kEeWidth + 1] << 8);
}

bool WorkCounting()
{
    if (eeImage[kEeCountingMode] == 1)
        return (Areas().windowFlags & kWindowCountingOn) != 0;
    return Spd().workSwitch;
}

void DistanceCount()
{
    const std::uint32_t v = Spd().groundSpeed;
    if (v == 0)
        return;
    // The speed is in m/h and the factor stands for about 262 ms of travel: 10000 m/h adds 728 mm.
    const std::uint32_t mm = v * 4772 / 65536;
    g_work.totalDistance += mm;
    if ((Areas().windowFlags & kWindowDistanceOn) == 0)
        return;
    g_work.tripDistance += mm;
    if (EeMetric()) {
        // The trip wraps at 10 km, or at 100000 ft, which is 30480000 mm.
        if (g_work.tripDistance > 9999999)
            g_work.tripDistance %= 10000000;
    } else if (g_work.tripDistance > 30479999) {
        g_work.tripDistance %= 30480000;
    }
}

void AreaCount()
{
    const std::uint32_t v = Spd().groundSpeed;
    if (v <= 500) {
        // The counters are marked once per slow-down: saveDone stays set until area is counted
        // again, so standing still marks nothing more.
        if (!g_work.saveDone) {
            MarkAreaCounters();
            g_work.saveDone = true;
        }
        return;
    }
    if (!WorkCounting())
        return;
    // Millimetres driven in about 1.05 s times the width in centimetres give 1/100000 m2. At 10000
    // m/h and 300 cm that is 2912 x 300 = 873600: 8 m2 go to the counter and 73600 to the
    // remainder.
    const std::uint32_t e = WorkWidthCm() * (v * 19089 / 65536);
    const std::uint32_t whole = e / 100000;
    const std::uint32_t part = e % 100000;
    const std::uint32_t limit = EeMetric() ? 100000000 : 40470000;
    std::uint32_t* remainders[2] = {&g_work.areaRemainder1, &g_work.areaRemainder2};
    for (int n = 0; n < 2; ++n) {
        std::uint32_t counter = Le32At(kEeArea[n]);
        *remainders[n] += part;
        if (*remainders[n] >= 100000) {
            *remainders[n] -= 100000;
            ++counter;
        }
        counter += whole;
        if (counter >= limit)
            counter %= limit;
        PutLe32At(kEeArea[n], counter);
    }
    g_work.saveDone = false;
}

void ServiceReminderCheck()
{
    const std::uint32_t hours = Spd().engineHours;
    if (hours == g_work.lastEngineHours)
        return;
    g_work.lastEngineHours = hours;
    bool* shown[2] = {&g_work.reminder1Shown, &g_work.reminder2Shown};
    for (int n = 0; n < 2; ++n) {
        const std::uint32_t interval = eeImage[kEeInterval[n]] | eeImage[kEeInterval[n] + 1] << 8;
        const std::size_t r = kEeReference[n];
        const std::uint32_t reference = static_cast<std::uint32_t>(eeImage[r]) << 16 | eeImage[r + 1] << 8 | eeImage[r + 2];
        // Engine hours count ten times finer than the interval: with reference 1000 and interval
        // 250 the reminder comes at 3500. Testing against the reference first keeps the unsigned
        // difference from wrapping.
        if (interval == 0 || *shown[n] || hours < reference || hours - reference < interval * 10)
            continue;
        *shown[n] = true;
        if (g_work.reminderWarningCount < g_work.reminderWarnings.size())
            g_work.reminderWarnings[g_work.reminderWarningCount++] = kReminderWarning[n];
    }
}

void LabelQueuePut(std::uint8_t label, std::uint8_t page, std::uint8_t position)
{
    // One slot stays free to tell full from empty, so 23 captions can wait and one more empties
    // the queue.
    g_work.labelQueue[g_work.labelWrite] = {label, page, position};
    g_work.labelWrite = static_cast<std::uint8_t>((g_work.labelWrite + 1) % g_work.labelQueue.size());
    if (g_work.labelWrite == g_work.labelRead) {
        // Full: the windows are set up again rather than losing captions.
        g_work.labelWrite = 0;
        g_work.labelRead = 0;
        Areas().windowFlags |= kWindowReinit;
    }
}

bool LabelQueueTake(LabelItem& item)
{
    if (g_work.labelRead == g_work.labelWrite)
        return false;
    item = g_work.labelQueue[g_work.labelRead];
    g_work.labelRead = static_cast<std::uint8_t>((g_work.labelRead + 1) % g_work.labelQueue.size());
    return true;
}

std::uint32_t WorkRateValue()
{
    if (!WorkCounting())
        return 0;
    // 300 cm at 10000 m/h gives 30, shown as 3.0 ha/h, or 74 for 7.4 ac/h.
    const std::uint32_t rate = WorkWidthCm() * static_cast<std::uint32_t>(Spd().groundSpeed) / 100000;
    return EeMetric() ? rate : static_cast<std::uint32_t>(static_cast<std::uint64_t>(rate) * 80969 / 32768);
}

std::uint32_t SpeedWindowValue()
{
    std::uint64_t v = Spd().groundSpeed;
    // The product needs 64 bits; 10000 m/h becomes 6215 and rounds to 62, or 6.2 mph.
    if (!EeMetric())
        v = v * 1366701837000ULL >> 41;
    return static_cast<std::uint32_t>((v + 50) / 100);
}

std::uint32_t AreaWindowValue(int which)
{
    const std::uint64_t m2 = AreaCounter(which);
    return static_cast<std::uint32_t>(EeMetric() ? m2 / 1000 : (m2 * 20 + 4047) / 8094);
}

std::uint32_t DistanceWindowValue()
{
    const std::uint64_t mm = g_work.tripDistance;
    return static_cast<std::uint32_t>(EeMetric() ? mm / 1000 : (mm * 10 + 1524) / 3048);
}
