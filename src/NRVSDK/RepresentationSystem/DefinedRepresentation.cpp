#include "RepresentationSystem/DefinedRepresentation.hpp"

#include "OSWrapper/Assert.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"

namespace {

constexpr const char* kSource = "RepresentationSystem\\DefinedRepresentation";

} // namespace

DefinedRepresentation::DefinedRepresentation() = default;

DefinedRepresentation::~DefinedRepresentation()
{
    for (auto& entry : m_members)
        delete entry.second;
    m_members.clear();
    m_references.clear();
}

StatusCode DefinedRepresentation::Initialize(RepresentationManager* manager, const std::string& domainId,
                                             std::uint32_t domainTag)
{
    if (manager == nullptr)
        return SC_PARAMETER_ERROR;
    StatusCode status = Representation::Initialize(manager, domainId, domainTag);
    if (status == SC_SUCCESS)
        SetInitialized(true);
    return status;
}

bool DefinedRepresentation::AddMember(EnumerationMember* member)
{
    if (member == nullptr) {
        NRV_ASSERT(false, kSource);
        return false;
    }
    const std::uint32_t tag = member->GetDomainTag();
    if (HasMember(tag) || HasReference(tag))
        return false;
    m_members[tag] = member;
    return true;
}

bool DefinedRepresentation::AddReference(DefinedRepresentation* reference)
{
    if (reference == nullptr) {
        NRV_ASSERT(false, kSource);
        return false;
    }
    const std::uint32_t tag = reference->GetDomainTag();
    if (HasMember(tag) || HasReference(tag))
        return false;
    m_references[tag] = reference;
    return true;
}

EnumerationMember* DefinedRepresentation::FindMember(std::uint32_t tag) const
{
    if (tag == 0)
        return nullptr;
    auto it = m_members.find(tag);
    return it == m_members.end() ? nullptr : it->second;
}

EnumerationMember* DefinedRepresentation::FindMemberById(const std::string& domainId) const
{
    if (domainId.empty())
        return nullptr;
    for (const auto& entry : m_members)
        if (entry.second->GetDomainId() == domainId)
            return entry.second;
    return nullptr;
}

bool DefinedRepresentation::HasMember(std::uint32_t tag) const
{
    return tag != 0 && m_members.count(tag) != 0;
}

bool DefinedRepresentation::HasReference(std::uint32_t tag) const
{
    return tag != 0 && m_references.count(tag) != 0;
}
