#pragma once

#include "IPC/IPCIds.hpp"

// What the CAN implements publish through the implement interfaces task.
// They sit below that task, so its messages header takes these from here.
constexpr IPCId_T MT_POSSIBLE_CROPS = 0x0202002A;
constexpr IPCId_T MT_COMBINE_STATUS_ENDED = 0x0202002B;
constexpr IPCId_T MT_SELECTED_TURNOUT = 0x0202002D;
constexpr IPCId_T MT_NEW_LOAD = 0x02020037;
