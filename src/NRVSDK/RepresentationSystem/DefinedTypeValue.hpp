#pragma once

#include "RepresentationSystem/ValueInterfaces.hpp"

#include <cstdint>
#include <string>

class DefinedRepresentation;
class EnumerationMember;

// An enumerated value: one member of one defined representation. Both belong
// to the representation catalogue; the value only points at them. Valid once
// it has a representation, with or without a member.
class DefinedTypeValue : public IDefinedTypeValue {
public:
    DefinedTypeValue();
    DefinedTypeValue(const DefinedTypeValue& other);
    DefinedTypeValue& operator=(const DefinedTypeValue& other);
    ~DefinedTypeValue() override;

    void ToString(std::string& text) const override;
    Representation* GetRepresentation() const override;
    bool IsValid() const override { return m_representation != nullptr; }
    EnumerationMember* GetEnumerationMember() const override { return m_member; }
    DefinedRepresentation* GetDefinedRepresentation() const { return m_representation; }

    bool operator==(const DefinedTypeValue& other) const;
    bool operator!=(const DefinedTypeValue& other) const { return !(*this == other); }

    void Clear();
    StatusCode Set(DefinedRepresentation* representation, EnumerationMember* member);
    StatusCode SetRepresentation(std::uint32_t domainTag);
    StatusCode SetMemberByValue(std::uint32_t memberTag);
    StatusCode SetValue(std::uint32_t domainTag, std::uint32_t memberTag);
    StatusCode SetValueByName(const std::string& representationId, const std::string& memberId);

private:
    DefinedRepresentation* FindByTag(std::uint32_t domainTag) const;

    DefinedRepresentation* m_representation;
    EnumerationMember* m_member;
};
