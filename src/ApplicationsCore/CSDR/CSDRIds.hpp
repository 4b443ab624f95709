#pragma once

#include <cstdint>

#include "DisplayServices/DisplaySrvcMessages.hpp"
#include "GPSDecode/GPSDecodeMessages.hpp"
#include "SpatialCatalog/SpatialCatalogTask.hpp"

// Message types of the current setup data.
constexpr std::uint32_t MT_COMMON_SETUP_DATA_OBJECT = 0x02010009;
constexpr std::uint32_t MT_CSDR_UI_EVENT = 0x0201002E;
using MachineImplementConfigurationMessage = MachineConfigurationMessage;

// Representations of the offsets' sides and directions and their members.
constexpr std::uint32_t CSDR_DT_INLINE_DIRECTION = 1007;
constexpr std::uint32_t CSDR_DT_LATERAL_SIDE = 1008;
constexpr std::uint32_t CSDR_DT_CONNECTION_TYPE = 1009;
constexpr std::uint32_t CSDR_DT_SOIL_MOISTURE = 1010;
constexpr std::uint32_t CSDR_DT_WIND_DIRECTION = 1004;
constexpr std::uint32_t CSDR_DT_SKY_CONDITION = 1006;
constexpr std::uint32_t CSDR_DT_NON_STEERING_AXLE = 1031;

constexpr std::uint32_t CSDR_INLINE_NEGATIVE = 5025;
constexpr std::uint32_t CSDR_INLINE_ZERO = 5026;
constexpr std::uint32_t CSDR_INLINE_POSITIVE = 5027;
constexpr std::uint32_t CSDR_LATERAL_NEGATIVE = 5028;
constexpr std::uint32_t CSDR_LATERAL_ZERO = 5029;
constexpr std::uint32_t CSDR_LATERAL_POSITIVE = 5030;

// Connection types that GPS decode knows by a code of its own.
constexpr std::uint32_t CSDR_CONNECTION_DRAWBAR = 5032;
constexpr std::uint32_t CSDR_CONNECTION_TWO_POINT_HITCH = 5146;
constexpr std::uint32_t CSDR_CONNECTION_FRONT_MOUNTED = 5147;
constexpr std::uint32_t CSDR_CONNECTION_SELF_PROPELLED = 5148;

// Messages of the current setup data task.
constexpr std::uint32_t MT_CSDR_LOCK_DATA = 0x0201002B;
constexpr std::uint32_t MT_CSDR_UNLOCK_DATA = 0x0201002C;
constexpr std::uint32_t MT_CSDR_CHANGE_FIELD = 0x0201002D;
constexpr std::uint32_t MT_CSDR_UI_SELECTION = 0x0201002F;
constexpr std::uint32_t MT_CSDR_DOC_CHANGE_FIELD = 0x02010033;
constexpr std::uint32_t MT_CSDR_CHANGE_TASK = 0x02010034;
constexpr std::uint32_t MT_CSDR_PENDING_ON_CHANGE = 0x02010035;
constexpr std::uint32_t MT_CUT_WIDTH_CHANGE = 0x02010037;
constexpr std::uint32_t MT_CSDR_IMPLEMENT_WIDTH = 0x02010097;
constexpr std::uint32_t MT_MACHINE_IMPLEMENT_TYPE = 0x02020021;
constexpr std::uint32_t MT_IMPLEMENT_STATE = 0x02020022;
