#include "FDSRDataObjects/FDSROffsets.hpp"

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"

FDSROffsets::FDSROffsets()
{
    LateralOffsetType.SetValue(FDSR_DT_LATERAL_DIRECTION, FDSR_MEMBER_LATERAL_DEFAULT);
    InlineOffsetType.SetValue(FDSR_DT_INLINE_DIRECTION, FDSR_MEMBER_INLINE_DEFAULT);
}

bool FDSROffsets::operator==(const FDSROffsets& other) const
{
    return Value == other.Value && FDSRSameNumber(InlineOffset, other.InlineOffset) &&
           FDSRSameNumber(LateralOffset, other.LateralOffset) &&
           FDSRSameDefinedValue(LateralOffsetType, other.LateralOffsetType) &&
           FDSRSameDefinedValue(InlineOffsetType, other.InlineOffsetType);
}

bool FDSRSameNumber(const VariableNumber& a, const VariableNumber& b)
{
    if (!a.IsValid() || !b.IsValid())
        return a.IsValid() == b.IsValid();
    return a.Compare(&b) == 0;
}

bool FDSRSameDefinedValue(const DefinedTypeValue& a, const DefinedTypeValue& b)
{
    return a.GetDefinedRepresentation() == b.GetDefinedRepresentation() &&
           a.GetEnumerationMember() == b.GetEnumerationMember();
}
