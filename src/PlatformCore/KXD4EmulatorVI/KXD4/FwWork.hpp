#pragma once

#include <array>
#include <cstdint>

// The work monitor's counters behind the run pages' value windows: trip and
// total distance, the two area counters kept in the settings image, the
// work rate, the service reminders and the queue of window captions.

inline constexpr std::uint8_t kWindowCountingOn = 0x01;
inline constexpr std::uint8_t kWindowDistanceOn = 0x02;
inline constexpr std::uint8_t kWindowReinit = 0x08;
inline constexpr std::uint8_t kWindowWorkInputChanged = 0x20;
inline constexpr std::uint8_t kWindowWorkSwitchChanged = 0x40;

struct LabelItem {
    std::uint8_t label = 0;
    std::uint8_t page = 0;
    std::uint8_t position = 0;
};

struct WorkState {
    std::uint32_t tripDistance = 0;   // mm
    std::uint32_t totalDistance = 0;  // mm
    std::uint32_t areaRemainder1 = 0; // 1/100000 m2
    std::uint32_t areaRemainder2 = 0;
    bool saveDone = false;
    std::uint32_t lastEngineHours = 0;
    bool reminder1Shown = false;
    bool reminder2Shown = false;
    // The warnings the reminders raised, in order (14 and 15).
    std::array<std::uint8_t, 2> reminderWarnings{};
    std::uint8_t reminderWarningCount = 0;
    std::array<LabelItem, 24> labelQueue{};
    std::uint8_t labelWrite = 0;
    std::uint8_t labelRead = 0;
};
WorkState& Work();
void WorkReset();

// Settings image values the counters use.
std::uint32_t AreaCounter(int which);
std::uint16_t WorkWidthCm();
bool WorkCounting();

void DistanceCount();
void AreaCount();
void ServiceReminderCheck();
void LabelQueuePut(std::uint8_t label, std::uint8_t page, std::uint8_t position);
bool LabelQueueTake(LabelItem& item);

// The values the windows show, in the units of their texts.
std::uint32_t WorkRateValue();          // 0.1 ha/h or 0.1 ac/h
std::uint32_t SpeedWindowValue();       // 0.1 km/h or 0.1 mph
std::uint32_t AreaWindowValue(int which);  // 0.1 ha or 0.1 ac
std::uint32_t DistanceWindowValue();    // m or ft
