#pragma once

#include <cstdint>

// Message types of the GPS data objects (the type of their update messages).
constexpr std::uint32_t MT_GPS_DATA = 0x0201001D;
constexpr std::uint32_t MT_SYSTEM_GPS_DATA = 0x020100AD;
constexpr std::uint32_t MT_IMPLEMENT_GPS_DATA = 0x020100A6;

// The record length of a GPS data update: consumers written for the 64-byte
// message size their queues by it.
constexpr std::uint32_t GPS_DATA_UPDATE_LENGTH = 64;
