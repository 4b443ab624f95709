#pragma once

#include <cstdint>
#include <string>

// Groups of the minor codes; bit n of the mask's first byte is group n.
enum FDSRMajorChangeCode : std::uint32_t {
    FDSR_MAJOR_CHANGE_CODE_SETUP = 0,
    FDSR_MAJOR_CHANGE_CODE_EQUIPMENT = 1,
    FDSR_MAJOR_CHANGE_CODE_OPERATION = 2,
};

// 0-10 belong to the setup group, 11-14 to equipment, 15-58 to operations.
enum FDSRMinorChangeCode : std::uint32_t {
    FDSR_MINOR_CHANGE_SETUP_CLIENT = 0,
    FDSR_MINOR_CHANGE_SETUP_FARM = 1,
    FDSR_MINOR_CHANGE_SETUP_FIELD = 2,
    FDSR_MINOR_CHANGE_SETUP_TASK = 3,
    FDSR_MINOR_CHANGE_SETUP_WORKING_WIDTH = 4,
    FDSR_MINOR_CHANGE_SETUP_OPERATOR_ID = 5,
    FDSR_MINOR_CHANGE_SETUP_MACHINE_NAME = 6,
    FDSR_MINOR_CHANGE_SETUP_IMPLEMENT_NAME = 7,
    FDSR_MINOR_CHANGE_SETUP_END = 11,
    FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS = 12,
    FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH = 13,
    FDSR_MINOR_CHANGE_EQUIPMENT_END = 15,
    FDSR_MINOR_CHANGE_CODE_OPERATION_CONFIG = 16,
    FDSR_MINOR_CHANGE_CODE_OPERATION_RATE_UNITS = 17,
    FDSR_MINOR_CHANGE_CODE_SEED_TYPE = 18,
    FDSR_MINOR_CHANGE_CODE_TILLAGE_PRACTICE = 19,
    FDSR_MINOR_CHANGE_CODE_SEED_BRAND = 20,
    FDSR_MINOR_CHANGE_CODE_SEED_VARIETY = 21,
    FDSR_MINOR_CHANGE_CODE_SEED_LOT_NUMBER = 22,
    FDSR_MINOR_CHANGE_CODE_PRODUCT_TYPE = 23,
    FDSR_MINOR_CHANGE_CODE_PRODUCT_NAME = 24,
    FDSR_MINOR_CHANGE_CODE_TANK_MIX_NAME = 25,
    FDSR_MINOR_CHANGE_CODE_TANK_MIX_CARRIER_TYPE = 26,
    FDSR_MINOR_CHANGE_CODE_TANK_MIX_CARRIER_RATE = 27,
    FDSR_MINOR_CHANGE_CODE_TANK_MIX_BASE_SOLUTION_RATE = 28,
    FDSR_MINOR_CHANGE_CODE_TANK_MIX_INGREDIENT_RATE = 29,
    FDSR_MINOR_CHANGE_CODE_TANK_MIX_LOCK_FLAG = 30,
    FDSR_MINOR_CHANGE_CODE_LOAD_NUMBER = 31,
    FDSR_MINOR_CHANGE_CODE_LOAD_CART = 32,
    FDSR_MINOR_CHANGE_CODE_LOAD_TYPE = 33,
    FDSR_MINOR_CHANGE_CODE_LOAD_DESTINATION = 34,
    FDSR_MINOR_CHANGE_CODE_RESIDUAL_MANAGEMENT = 35,
    FDSR_MINOR_CHANGE_CODE_TURN_OUT = 36,
    FDSR_MINOR_CHANGE_CODE_HARVEST_CONTROLLER_TYPE = 37,
    FDSR_MINOR_CHANGE_MODULE_ID = 38,
    FDSR_MINOR_CHANGE_TILLAGE_TYPE = 39,
    FDSR_MINOR_CHANGE_OTHER_NAME = 40,
    FDSR_MINOR_CHANGE_CODE_RX_ID = 41,
    FDSR_MINOR_CHANGE_CODE_RX_MULTIPLIER = 42,
    FDSR_MINOR_CHANGE_CODE_RX_OVERRIDE_FLAG = 43,
    FDSR_MINOR_CHANGE_CODE_RX_OVERRIDE_RATE = 44,
    FDSR_MINOR_CHANGE_CODE_RX_LOOKAHEAD_TIME = 45,
    FDSR_MINOR_CHANGE_CODE_CONTROLLER_TYPE = 46,
    FDSR_MINOR_CHANGE_CODE_CONTROLLER_MODEL_TYPE = 47,
    FDSR_MINOR_CHANGE_CODE_CONTROLLER_COM_PORT = 48,
    FDSR_MINOR_CHANGE_CODE_CONTROLLER_OP_TYPE = 49,
    FDSR_MINOR_CHANGE_CODE_CONTROLLER_IMPLEMENT_WIDTH = 50,
    FDSR_MINOR_CHANGE_CODE_CONTROLLER_STEP_SIZE = 51,
    FDSR_MINOR_CHANGE_CODE_CONTROLLER_CHANNEL = 52,
    FDSR_MINOR_CHANGE_CODE_CONTROLLER_MIDPOINT = 53,
    FDSR_MINOR_CHANGE_CODE_CONTROLLER_MATERIAL_TYPE = 54,
    FDSR_MINOR_CHANGE_CODE_NEW_OPERATION_STATUS = 55,
    FDSR_MINOR_CHANGE_CODE_HARVESTER_CAL_FACTOR = 56,
    FDSR_MINOR_CHANGE_CODE_IMPLEMENT_UOFM = 57,
    FDSR_MINOR_CHANGE_OPERATION_END = 59,
    FDSR_MINOR_CHANGE_CODE_MAX_NUM_BITS = 60,
};

// Which parts of the documentation configuration changed: byte 0 holds the
// group bits, bytes 1-8 the 64 minor bits (code n is bit n mod 8 of byte
// 1 + n div 8). A plain value of nine bytes.
class FDSRConfigChangeCode {
public:
    static constexpr std::uint32_t BYTE_COUNT = 9;

    FDSRConfigChangeCode() { Clear(); }
    FDSRConfigChangeCode(const FDSRConfigChangeCode& other) = default;
    FDSRConfigChangeCode& operator=(const FDSRConfigChangeCode& other) = default;

    void Clear();
    // Sets the code and its group's bit.
    void SetMinorCode(std::uint32_t code);
    // Clears the code, and its group's bit when no code of the group is left.
    void ClearMinorCode(std::uint32_t code);
    bool IsMinorSet(std::uint32_t code) const;
    bool IsMajorSet(std::uint32_t group) const;
    bool IsAnyMinorSet() const;
    void Merge(const FDSRConfigChangeCode& other);

    // The index among the minor bytes (code div 8) and the bit within it.
    static std::uint32_t ByteOf(std::uint32_t code) { return code / 8; }
    static std::uint8_t BitOf(std::uint32_t code) { return static_cast<std::uint8_t>(1u << (code % 8)); }
    static std::uint8_t GroupBitOf(std::uint32_t group)
    {
        return group < 8 ? static_cast<std::uint8_t>(1u << group) : 0;
    }

    // "0x05": the group byte.
    std::string GetMajorText() const;
    // "0x0000000000002000": minor bytes 8 down to 1.
    std::string GetMinorText() const;
    static const char* GetMajorName(std::uint32_t group);
    static const char* GetMinorName(std::uint32_t code);
    // Lists the set groups and codes by name on the debug console.
    void Dump() const;

    std::uint8_t GetByte(std::uint32_t index) const { return index < BYTE_COUNT ? m_bytes[index] : 0; }
    // The nine bytes as a mask that crossed a boundary carries them.
    void SetBytes(const std::uint8_t (&bytes)[BYTE_COUNT]);
    bool operator==(const FDSRConfigChangeCode& other) const;

private:
    // The group of a code 0 to 58; reports a code outside that range and
    // answers BYTE_COUNT * 8 (no group).
    static std::uint32_t GroupOf(std::uint32_t code);

    std::uint8_t m_bytes[BYTE_COUNT];
};
static_assert(sizeof(FDSRConfigChangeCode) == 9);
