/*
 * Builds catalogue values and reads them back, with 0 standing for no member in both directions.
 */
#include "CSDR/CSDRValues.hpp"

#include "RepresentationSystem/EnumerationMember.hpp"

VariableNumber CSDRMakeNumber(std::uint32_t domainTag, const char* unitId, double value)
{
    VariableNumber number;
    number.SetValueWithUnitId(domainTag, unitId, value);
    return number;
}

DefinedTypeValue CSDRMakeDefined(std::uint32_t domainTag, std::uint32_t member)
{
    DefinedTypeValue value;
    if (member == 0)
        value.SetRepresentation(domainTag);
    else
        value.SetValue(domainTag, member);
    return value;
}

std::uint32_t CSDRMemberOf(const DefinedTypeValue& value)
{
    const EnumerationMember* member = value.GetEnumerationMember();
    return member != nullptr ? member->GetDomainTag() : 0;
}

bool CSDRIsMember(const DefinedTypeValue& value, std::uint32_t domainTag, std::uint32_t member)
{
    // IsValid comes first because the representation is dereferenced without a null check. The
    // domain tag is compared too, so an equal member number of another type does not match.
    return value.IsValid() && value.GetRepresentation()->GetDomainTag() == domainTag && CSDRMemberOf(value) == member;
}
