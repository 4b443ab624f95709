#pragma once

#include <cstdint>

#include "IPC/IPCIds.hpp"

// Message types the GPS decode task receives from the guidance business
// logic. They are ids of the guidance domain, defined here because guidance
// builds on this task, not the other way round.
constexpr IPCId_T MT_CONTEXT_GEAR_AND_HEADING_INFO = 0x02030043;
constexpr IPCId_T MT_QJ_SET_DIRECTION = 0x02030087;
constexpr IPCId_T MT_IG_CAN_TRACK_ENABLED_STATE = 0x020300D0;
