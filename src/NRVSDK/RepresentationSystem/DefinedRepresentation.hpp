#pragma once

#include "RepresentationSystem/Representation.hpp"

#include <cstdint>
#include <map>
#include <string>

class EnumerationMember;

// An enumerated type: its members (owned) and the other defined types it
// refers to (owned by the manager's catalogue). A tag occurs at most once
// among the members and references together.
class DefinedRepresentation : public Representation {
public:
    using MemberMap = std::map<std::uint32_t, EnumerationMember*>;
    using ReferenceMap = std::map<std::uint32_t, DefinedRepresentation*>;

    DefinedRepresentation();
    ~DefinedRepresentation() override;

    StatusCode Initialize(RepresentationManager* manager, const std::string& domainId,
                          std::uint32_t domainTag);

    // Takes ownership when the member is inserted; a member whose tag is
    // already taken is left to the caller.
    bool AddMember(EnumerationMember* member);
    bool AddReference(DefinedRepresentation* reference);
    EnumerationMember* FindMember(std::uint32_t tag) const;
    EnumerationMember* FindMemberById(const std::string& domainId) const;
    bool HasMember(std::uint32_t tag) const;
    bool HasReference(std::uint32_t tag) const;
    const MemberMap& GetMembers() const { return m_members; }
    const ReferenceMap& GetReferences() const { return m_references; }

private:
    MemberMap m_members;
    ReferenceMap m_references;
};
