/*
 * Turns a meter's displayed rate into a VariableNumber. GetVariableNumber reads the raw number,
 * scale and unit code from the frame, looks the code up in a fixed table, scales the number and
 * sets it under the table's representation and unit. A controller's new unit code needs a table
 * row, or its rates are refused.
 */
#include "CAN_Messages/CAN_60Type20_DisplayRate_T.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

#include <string>

namespace {

constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_60Type20_DisplayRate_T";

struct DisplayUnit {
    std::uint8_t code;
    const char* unitId;
    std::uint32_t representation;
};

// Unit codes the controllers send, with the unit system's identifier and the
// representation the value takes.
constexpr DisplayUnit kDisplayUnits[] = {
    {1, "seeds1ha-1", 59}, {2, "g1ha-1", 45},     {3, "ml1ha-1", 49},    {11, "prcnt", 6},
    {12, "bu1ac-1", 43},   {15, "cwt1ac-1", 41},  {16, "lb1ac-1", 41},   {17, "kg1ac-1", 41},
    {18, "t1ac-1", 41},    {19, "ton1ac-1", 41},  {20, "bale1ac-1", 35}, {21, "bu1ha-1", 43},
    {24, "cwt1ha-1", 41},  {25, "lb1ha-1", 41},   {26, "kg1ha-1", 41},   {27, "t1ha-1", 41},
    {28, "ton1ha-1", 41},  {29, "bale1ha-1", 43}, {32, "gal1ac-1", 49},  {34, "l1ha-1", 49},
};

// Linear search by code; the codes have gaps (4 to 10, for example), so callers must handle null.
const DisplayUnit* FindUnit(std::uint8_t code)
{
    for (const DisplayUnit& unit : kDisplayUnits) {
        if (unit.code == code)
            return &unit;
    }
    return nullptr;
}

// Scale is the count of decimals: raw 1234 with scale 2 gives 12.34. Scale 0 and the remaining
// values 4 to 7 of the three-bit field return the number unscaled.
double Scaled(std::uint32_t raw, std::uint8_t scale)
{
    switch (scale) {
    case 1:
        return raw * 0.1;
    case 2:
        return raw * 0.01;
    case 3:
        return raw * 0.001;
    default:
        return raw;
    }
}

} // namespace

CAN_60Type20_DisplayRate_T::CAN_60Type20_DisplayRate_T(const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_60_ID, CAN_60_DISPLAY_RATE, kSource);
}

bool CAN_60Type20_DisplayRate_T::GetVariableNumber(VariableNumber& value) const
{
    const std::uint32_t raw = GetRate();
    const std::uint8_t scale = GetScale();
    const std::uint8_t code = GetUnitCode();
    const DisplayUnit* unit = FindUnit(code);
    VariableNumber result;
    // The null test must stay first, as the second operand dereferences unit. Setting a local
    // result keeps a failed conversion away from the caller's value.
    if (unit == nullptr ||
        result.SetValueWithUnitId(unit->representation, unit->unitId, Scaled(raw, scale)) != SC_SUCCESS) {
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ERROR - CAN_60Type20_DisplayRate_T::GetVariableNumber failed (%d:%d:%d)",
                        static_cast<std::int32_t>(raw), static_cast<std::int32_t>(scale),
                        static_cast<std::int32_t>(code));
        return false;
    }
    value = result;
    return true;
}
