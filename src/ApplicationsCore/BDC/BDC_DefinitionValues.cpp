#include "BDC/BDC_DefinitionValues.hpp"

#include <cmath>

#include "RepresentationSystem/EnumerationMember.hpp"

namespace {

// Negative, zero and positive members of a direction representation.
struct DirectionMembers {
    std::uint32_t negative;
    std::uint32_t zero;
    std::uint32_t positive;
};

DirectionMembers MembersOf(std::uint32_t directionRepresentation)
{
    if (directionRepresentation == BDC_LATERAL_DIRECTION)
        return {BDC_LATERAL_NEGATIVE, BDC_LATERAL_ZERO, BDC_LATERAL_POSITIVE};
    return {BDC_INLINE_NEGATIVE, BDC_INLINE_ZERO, BDC_INLINE_POSITIVE};
}

}  // namespace

OperationResult BDC_GetOffsetWithDirection(const VariableNumber& stored, std::uint32_t directionRepresentation,
                                           VariableNumber& magnitude, DefinedTypeValue& direction)
{
    if (!stored.IsValid())
        return BDC_NO_DATA_FOUND;
    const double value = stored.GetSourceValue();
    const DirectionMembers members = MembersOf(directionRepresentation);
    const std::uint32_t member = value > 0 ? members.positive : value < 0 ? members.negative : members.zero;
    VariableNumber absolute;
    if (!absolute.SetValueLike(std::fabs(value), stored) ||
        direction.SetValue(directionRepresentation, member) != 0)
        return BDC_NO_DATA_FOUND;
    magnitude = absolute;
    return BDC_SUCCESS;
}

OperationResult BDC_SetOffsetWithDirection(VariableNumber& stored, std::uint32_t directionRepresentation,
                                           const VariableNumber& magnitude, const DefinedTypeValue& direction)
{
    const EnumerationMember* member = direction.GetEnumerationMember();
    if (!magnitude.IsValid() || member == nullptr)
        return BDC_NO_DATA_FOUND;
    const DirectionMembers members = MembersOf(directionRepresentation);
    const std::uint32_t tag = member->GetDomainTag();
    if (tag == members.positive || tag == members.zero) {
        stored = magnitude;
        return BDC_SUCCESS;
    }
    if (tag != members.negative)
        return BDC_NO_DATA_FOUND;
    VariableNumber negated;
    if (!negated.SetValueLike(-magnitude.GetSourceValue(), magnitude))
        return BDC_NO_DATA_FOUND;
    stored = negated;
    return BDC_SUCCESS;
}

OperationResult BDC_ZeroValue(VariableNumber& value, std::uint32_t representation, const char* unit)
{
    VariableNumber zero;
    if (zero.SetValueWithUnitIds(representation, unit, 0.0, unit) != 0 || !zero.IsValid())
        return BDC_NO_DATA_FOUND;
    value = zero;
    return BDC_SUCCESS;
}
