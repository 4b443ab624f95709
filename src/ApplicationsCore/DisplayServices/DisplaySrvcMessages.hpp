#pragma once

#include <cstdint>

// What display services sends its subscribers, apart from its pool: tasks
// that only listen for a change of units or date format include this alone.
constexpr std::uint32_t MT_DISP_SVC_DATE_FORMAT = 0x02010055;
constexpr std::uint32_t MT_UOM_SYSTEM_CHANGE = 0x02010074;
constexpr std::uint32_t DISP_SVC_UNIT_SYSTEM_MESSAGE_SIZE = 72;
constexpr std::uint32_t DISP_SVC_DATE_FORMAT_MESSAGE_SIZE = 28;
