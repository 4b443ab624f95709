/*
 * Builds numbers in a given representation and unit, compares unit types and looks up an
 * operation's equipment type, keeping no state between calls.
 */
#include "FDSR/FDSRMixRates.hpp"

#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "OSWrapper/Assert.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

VariableNumber FDSRZeroNumber(std::uint32_t representation, const char* unitId, const char* source)
{
    VariableNumber number;
    const StatusCode status = number.SetValueWithUnitId(representation, unitId, 0.0);
    NRV_ASSERT(SC_SUCCESS == status, source);
    return number;
}

VariableNumber FDSRNoValueNumber(std::uint32_t representation, const char* unitId, const char* source)
{
    // Starting from zero sets the representation and unit, which the number needs before its value
    // is cleared.
    VariableNumber number = FDSRZeroNumber(representation, unitId, source);
    number.ClearValue();
    return number;
}

bool FDSRSameUnitType(const UnitOfMeasure* first, const UnitOfMeasure* second)
{
    // A missing unit matches nothing, not even another missing one.
    return first != nullptr && second != nullptr && first->GetUnitType() == second->GetUnitType();
}

bool FDSROperationEquipmentType(const FDSRConfigDataObjectReader& reader, std::uint32_t operationId,
                                std::uint32_t& type)
{
    FDSREquipmentConfiguration* equipment = nullptr;
    reader.GetOperationEquipment(static_cast<std::int32_t>(operationId), &equipment);
    type = equipment != nullptr ? static_cast<std::uint32_t>(equipment->ImplementType) : 0;
    // Tells equipment of type 0 apart from no equipment, since type is 0 in both cases.
    return equipment != nullptr;
}
