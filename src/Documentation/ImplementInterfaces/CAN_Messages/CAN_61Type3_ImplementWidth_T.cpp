#include "CAN_Messages/CAN_61Type3_ImplementWidth_T.hpp"

#include <iterator>

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_61Type3_ImplementWidth_T";
} // namespace

CAN_61Type3_ImplementWidth_T::CAN_61Type3_ImplementWidth_T(const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_61_ID, CAN_61_IMPLEMENT_WIDTH, kSource);
}

const char* CAN_61Type3_ImplementWidth_T::GetWidthUnitId() const
{
    static constexpr const char* kUnits[] = {"mm", "cm", "m"};
    const std::uint8_t unit = GetWidthUnit();
    return unit < std::size(kUnits) ? kUnits[unit] : nullptr;
}
