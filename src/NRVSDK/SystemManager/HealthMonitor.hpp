#pragma once

#include <cstdint>

// The health monitor: a heartbeat thread, the program's error word and the
// optional RAM monitor.
constexpr std::uint32_t HEALTH_ERROR_TASK_FAILED = 0x1;
constexpr std::uint32_t HEALTH_ERROR_SECOND_CARD = 0x100000;
constexpr std::uint32_t HEALTH_ERROR_STB_DEVICE = 0x200000;

// 0, or 81 when the heartbeat thread cannot be started.
std::uint32_t HealthMonStart();
void HealthMonStop();

void HealthMonSetError(std::uint32_t bits);
void HealthMonClearError(std::uint32_t bits);
void HealthMonResetErrors();
// The error word; bit 0 is set (and stays set) once a task failed an assertion.
std::uint32_t HealthMonGetErrors();
// The failed-task word of the task table and its source line.
std::uint32_t HealthMonGetTaskFailure(int* line);
// Debug level of the health monitor's messages (default 1).
void HealthMonSetDebugLevel(int level);

void HealthMonRAMMonitorOn();
void HealthMonRAMMonitorOff();
