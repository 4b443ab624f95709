#include "CAN_Messages/T11_ID0x01_VRFTotals_T.hpp"

#include "OSWrapper/Assert.hpp"

namespace {
constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Messages\\T11_ID0x01_VRFTotals_T";
} // namespace

T11_ID0x01_VRFTotals_T::T11_ID0x01_VRFTotals_T(const Type11Sequence_T& sequence)
    : T11_TotalsStructure_T(sequence)
{
    const std::uint8_t id = sequence.GetStructId();
    if (!((CAN60_TYPE11_VRF_TOTALS == id)))
        AssertionFailed("CAN60_TYPE11_VRF_TOTALS == sequence->GetStructId()", kSource, __LINE__);
}

T11_ID0x01_VRFTotals_T::T11_ID0x01_VRFTotals_T(std::uint8_t destination, std::uint8_t version)
    : T11_TotalsStructure_T(destination, CAN60_TYPE11_VRF_TOTALS, version)
{
}
