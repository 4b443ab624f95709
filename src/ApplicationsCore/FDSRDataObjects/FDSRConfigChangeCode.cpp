#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"

#include <cstdio>
#include <cstring>

#include "OSWrapper/Assert.hpp"
#include "OSWrapper/DebugPrint.hpp"

namespace {

constexpr const char* kSource = "FDSRConfigChangeCode";
constexpr std::uint32_t kMinorBits = 64;
constexpr std::uint32_t kNoGroup = 0xFFFFFFFFu;
constexpr const char* kUnknown = "UNKNOWN!!!!!";

struct GroupRange {
    std::uint32_t first;
    std::uint32_t last;
};
constexpr GroupRange kGroupRanges[] = {{0, 10}, {11, 14}, {15, 58}};

constexpr const char* kMajorNames[] = {
    "FDSR_MAJOR_CHANGE_CODE_SETUP",
    "FDSR_MAJOR_CHANGE_CODE_EQUIPMENT",
    "FDSR_MAJOR_CHANGE_CODE_OPERATION",
};

// Codes 8, 9, 10, 14 and 58 have no name.
constexpr const char* kMinorNames[] = {
    "FDSR_MINOR_CHANGE_SETUP_CLIENT",
    "FDSR_MINOR_CHANGE_SETUP_FARM",
    "FDSR_MINOR_CHANGE_SETUP_FIELD",
    "FDSR_MINOR_CHANGE_SETUP_TASK",
    "FDSR_MINOR_CHANGE_SETUP_WORKING_WIDTH",
    "FDSR_MINOR_CHANGE_SETUP_OPERATOR_ID",
    "FDSR_MINOR_CHANGE_SETUP_MACHINE_NAME",
    "FDSR_MINOR_CHANGE_SETUP_IMPLEMENT_NAME",
    nullptr,
    nullptr,
    nullptr,
    "FDSR_MINOR_CHANGE_SETUP_END",
    "FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS",
    "FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH",
    nullptr,
    "FDSR_MINOR_CHANGE_EQUIPMENT_END",
    "FDSR_MINOR_CHANGE_CODE_OPERATION_CONFIG",
    "FDSR_MINOR_CHANGE_CODE_OPERATION_RATE_UNITS",
    "FDSR_MINOR_CHANGE_CODE_SEED_TYPE",
    "FDSR_MINOR_CHANGE_CODE_TILLAGE_PRACTICE",
    "FDSR_MINOR_CHANGE_CODE_SEED_BRAND",
    "FDSR_MINOR_CHANGE_CODE_SEED_VARIETY",
    "FDSR_MINOR_CHANGE_CODE_SEED_LOT_NUMBER",
    "FDSR_MINOR_CHANGE_CODE_PRODUCT_TYPE",
    "FDSR_MINOR_CHANGE_CODE_PRODUCT_NAME",
    "FDSR_MINOR_CHANGE_CODE_TANK_MIX_NAME",
    "FDSR_MINOR_CHANGE_CODE_TANK_MIX_CARRIER_TYPE",
    "FDSR_MINOR_CHANGE_CODE_TANK_MIX_CARRIER_RATE",
    "FDSR_MINOR_CHANGE_CODE_TANK_MIX_BASE_SOLUTION_RATE",
    "FDSR_MINOR_CHANGE_CODE_TANK_MIX_INGREDIENT_RATE",
    "FDSR_MINOR_CHANGE_CODE_TANK_MIX_LOCK_FLAG",
    "FDSR_MINOR_CHANGE_CODE_LOAD_NUMBER",
    "FDSR_MINOR_CHANGE_CODE_LOAD_CART",
    "FDSR_MINOR_CHANGE_CODE_LOAD_TYPE",
    "FDSR_MINOR_CHANGE_CODE_LOAD_DESTINATION",
    "FDSR_MINOR_CHANGE_CODE_RESIDUAL_MANAGEMENT",
    "FDSR_MINOR_CHANGE_CODE_TURN_OUT",
    "FDSR_MINOR_CHANGE_CODE_HARVEST_CONTROLLER_TYPE",
    "FDSR_MINOR_CHANGE_MODULE_ID",
    "FDSR_MINOR_CHANGE_TILLAGE_TYPE",
    "FDSR_MINOR_CHANGE_OTHER_NAME",
    "FDSR_MINOR_CHANGE_CODE_RX_ID",
    "FDSR_MINOR_CHANGE_CODE_RX_MULTIPLIER",
    "FDSR_MINOR_CHANGE_CODE_RX_OVERRIDE_FLAG",
    "FDSR_MINOR_CHANGE_CODE_RX_OVERRIDE_RATE",
    "FDSR_MINOR_CHANGE_CODE_RX_LOOKAHEAD_TIME",
    "FDSR_MINOR_CHANGE_CODE_CONTROLLER_TYPE",
    "FDSR_MINOR_CHANGE_CODE_CONTROLLER_MODEL_TYPE",
    "FDSR_MINOR_CHANGE_CODE_CONTROLLER_COM_PORT",
    "FDSR_MINOR_CHANGE_CODE_CONTROLLER_OP_TYPE",
    "FDSR_MINOR_CHANGE_CODE_CONTROLLER_IMPLEMENT_WIDTH",
    "FDSR_MINOR_CHANGE_CODE_CONTROLLER_STEP_SIZE",
    "FDSR_MINOR_CHANGE_CODE_CONTROLLER_CHANNEL",
    "FDSR_MINOR_CHANGE_CODE_CONTROLLER_MIDPOINT",
    "FDSR_MINOR_CHANGE_CODE_CONTROLLER_MATERIAL_TYPE",
    "FDSR_MINOR_CHANGE_CODE_NEW_OPERATION_STATUS",
    "FDSR_MINOR_CHANGE_CODE_HARVESTER_CAL_FACTOR",
    "FDSR_MINOR_CHANGE_CODE_IMPLEMENT_UOFM",
    nullptr,
    "FDSR_MINOR_CHANGE_OPERATION_END",
    "FDSR_MINOR_CHANGE_CODE_MAX_NUM_BITS",
};
static_assert(sizeof(kMinorNames) / sizeof(kMinorNames[0]) == 61);

constexpr const char* kRule = "//////////////////////////////////////////////////////////";
static_assert(std::char_traits<char>::length(kRule) == 58);

}  // namespace

void FDSRConfigChangeCode::Clear() { std::memset(m_bytes, 0, sizeof(m_bytes)); }

std::uint32_t FDSRConfigChangeCode::GroupOf(std::uint32_t code)
{
    for (std::uint32_t group = 0; group < sizeof(kGroupRanges) / sizeof(kGroupRanges[0]); ++group) {
        if (code <= kGroupRanges[group].last)
            return group;
    }
    AssertionFailed("false", kSource, __LINE__);
    return kNoGroup;
}

void FDSRConfigChangeCode::SetMinorCode(std::uint32_t code)
{
    const std::uint32_t group = GroupOf(code);
    if (code >= kMinorBits)
        return;
    m_bytes[1 + ByteOf(code)] |= BitOf(code);
    if (group != kNoGroup)
        m_bytes[0] |= GroupBitOf(group);
}

void FDSRConfigChangeCode::ClearMinorCode(std::uint32_t code)
{
    const std::uint32_t group = GroupOf(code);
    if (code >= kMinorBits)
        return;
    m_bytes[1 + ByteOf(code)] &= static_cast<std::uint8_t>(~BitOf(code));
    if (group == kNoGroup)
        return;
    for (std::uint32_t other = kGroupRanges[group].first; other <= kGroupRanges[group].last; ++other) {
        if (IsMinorSet(other))
            return;
    }
    m_bytes[0] &= static_cast<std::uint8_t>(~GroupBitOf(group));
}

bool FDSRConfigChangeCode::IsMinorSet(std::uint32_t code) const
{
    return code < kMinorBits && (m_bytes[1 + ByteOf(code)] & BitOf(code)) != 0;
}

bool FDSRConfigChangeCode::IsMajorSet(std::uint32_t group) const { return (m_bytes[0] & GroupBitOf(group)) != 0; }

bool FDSRConfigChangeCode::IsAnyMinorSet() const
{
    for (std::uint32_t i = 1; i < BYTE_COUNT; ++i) {
        if (m_bytes[i] != 0)
            return true;
    }
    return false;
}

void FDSRConfigChangeCode::Merge(const FDSRConfigChangeCode& other)
{
    for (std::uint32_t i = 0; i < BYTE_COUNT; ++i)
        m_bytes[i] |= other.m_bytes[i];
}

void FDSRConfigChangeCode::SetBytes(const std::uint8_t (&bytes)[BYTE_COUNT])
{
    std::memcpy(m_bytes, bytes, sizeof(m_bytes));
}

bool FDSRConfigChangeCode::operator==(const FDSRConfigChangeCode& other) const
{
    return std::memcmp(m_bytes, other.m_bytes, sizeof(m_bytes)) == 0;
}

std::string FDSRConfigChangeCode::GetMajorText() const
{
    char text[8];
    std::snprintf(text, sizeof(text), "0x%02X", m_bytes[0]);
    return text;
}

std::string FDSRConfigChangeCode::GetMinorText() const
{
    std::string text = "0x";
    char digits[3];
    for (std::uint32_t i = BYTE_COUNT - 1; i >= 1; --i) {
        std::snprintf(digits, sizeof(digits), "%02X", m_bytes[i]);
        text += digits;
    }
    return text;
}

const char* FDSRConfigChangeCode::GetMajorName(std::uint32_t group)
{
    return group < sizeof(kMajorNames) / sizeof(kMajorNames[0]) ? kMajorNames[group] : kUnknown;
}

const char* FDSRConfigChangeCode::GetMinorName(std::uint32_t code)
{
    if (code >= sizeof(kMinorNames) / sizeof(kMinorNames[0]) || kMinorNames[code] == nullptr)
        return kUnknown;
    return kMinorNames[code];
}

void FDSRConfigChangeCode::Dump() const
{
    DebugPrintf("\n\n%s\n*** MAJOR CODES ***\n", kRule);
    for (std::uint32_t group = FDSR_MAJOR_CHANGE_CODE_SETUP; group <= FDSR_MAJOR_CHANGE_CODE_OPERATION; ++group) {
        if (IsMajorSet(group))
            DebugPrintf("\n%s", GetMajorName(group));
    }
    DebugPrintf("\n\n*** MINOR CODES ***\n");
    for (std::uint32_t code = 0; code <= FDSR_MINOR_CHANGE_OPERATION_END; ++code) {
        if (IsMinorSet(code))
            DebugPrintf("\n%s", GetMinorName(code));
    }
    DebugPrintf("\n%s\n\n", kRule);
}
