#include "CAN_Messages/T11_ID0x01_ZKVRTotals_T.hpp"

#include "OSWrapper/Assert.hpp"

namespace {
constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Messages\\T11_ID0x01_ZKVRTotals_T";
} // namespace

T11_ID0x01_ZKVRTotals_T::T11_ID0x01_ZKVRTotals_T(const Type11Sequence_T& sequence)
    : T11_TotalsStructure_T(sequence)
{
    const std::uint8_t id = sequence.GetStructId();
    if (!((CAN60_TYPE11_ZKVR_SEED_TOTALS == id) || (CAN60_TYPE11_ZKVR_FERTILIZER_TOTALS == id)))
        AssertionFailed("( CAN60_TYPE11_ZKVR_SEED_TOTALS == sequence->GetStructId() ) || ( "
                        "CAN60_TYPE11_ZKVR_FERTILIZER_TOTALS == sequence->GetStructId() )",
                        kSource, __LINE__);
}

T11_ID0x01_ZKVRTotals_T::T11_ID0x01_ZKVRTotals_T(std::uint8_t destination, std::uint8_t structureId,
                                                 std::uint8_t version)
    : T11_TotalsStructure_T(destination, structureId, version)
{
}
