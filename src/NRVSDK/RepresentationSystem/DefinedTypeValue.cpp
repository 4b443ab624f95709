#include "RepresentationSystem/DefinedTypeValue.hpp"

#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"

DefinedTypeValue::DefinedTypeValue() : m_representation(nullptr), m_member(nullptr)
{
}

DefinedTypeValue::DefinedTypeValue(const DefinedTypeValue& other)
    : IDefinedTypeValue(), m_representation(other.m_representation), m_member(other.m_member)
{
}

DefinedTypeValue& DefinedTypeValue::operator=(const DefinedTypeValue& other)
{
    if (this != &other) {
        m_representation = other.m_representation;
        m_member = other.m_member;
    }
    return *this;
}

DefinedTypeValue::~DefinedTypeValue() = default;

// A page shows the chosen member in the current language; a value with no
// member chosen shows nothing in its place rather than a made-up word.
void DefinedTypeValue::ToString(std::string& text) const
{
    text = m_member != nullptr ? m_member->GetName() : std::string("--");
}

Representation* DefinedTypeValue::GetRepresentation() const
{
    return m_representation;
}

bool DefinedTypeValue::operator==(const DefinedTypeValue& other) const
{
    return IsValid() && other.IsValid() && m_representation == other.m_representation &&
           m_member == other.m_member;
}

void DefinedTypeValue::Clear()
{
    m_representation = nullptr;
    m_member = nullptr;
}

StatusCode DefinedTypeValue::Set(DefinedRepresentation* representation, EnumerationMember* member)
{
    if (representation == nullptr)
        return SC_PARAMETER_ERROR;
    m_representation = representation;
    m_member = member;
    return SC_SUCCESS;
}

DefinedRepresentation* DefinedTypeValue::FindByTag(std::uint32_t domainTag) const
{
    if (m_representation != nullptr && m_representation->GetDomainTag() == domainTag)
        return m_representation;
    RepresentationManager* manager = RepresentationManager::GetManager();
    return manager != nullptr ? dynamic_cast<DefinedRepresentation*>(manager->FindRepresentation(domainTag))
                              : nullptr;
}

StatusCode DefinedTypeValue::SetRepresentation(std::uint32_t domainTag)
{
    DefinedRepresentation* representation = FindByTag(domainTag);
    if (representation == nullptr)
        return SC_PARAMETER_ERROR;
    m_representation = representation;
    m_member = nullptr;
    return SC_SUCCESS;
}

StatusCode DefinedTypeValue::SetMemberByValue(std::uint32_t memberTag)
{
    if (m_representation == nullptr)
        return SC_PARAMETER_ERROR;
    EnumerationMember* member = m_representation->FindMember(memberTag);
    if (member == nullptr)
        return SC_PARAMETER_ERROR;
    m_member = member;
    return SC_SUCCESS;
}

StatusCode DefinedTypeValue::SetValue(std::uint32_t domainTag, std::uint32_t memberTag)
{
    DefinedRepresentation* representation = FindByTag(domainTag);
    if (representation == nullptr)
        return SC_PARAMETER_ERROR;
    // Only a member of the same type counts as already set.
    if (representation == m_representation && m_member != nullptr && m_member->GetDomainTag() == memberTag)
        return SC_SUCCESS;
    m_member = representation->FindMember(memberTag);
    m_representation = representation;
    return SC_SUCCESS;
}

StatusCode DefinedTypeValue::SetValueByName(const std::string& representationId, const std::string& memberId)
{
    DefinedRepresentation* representation = m_representation;
    if (representation == nullptr || representation->GetDomainId() != representationId) {
        RepresentationManager* manager = RepresentationManager::GetManager();
        representation =
            manager != nullptr
                ? dynamic_cast<DefinedRepresentation*>(manager->FindRepresentationById(representationId))
                : nullptr;
    }
    if (representation == nullptr)
        return SC_PARAMETER_ERROR;
    if (representation == m_representation && m_member != nullptr && m_member->GetDomainId() == memberId)
        return SC_SUCCESS;
    m_member = representation->FindMemberById(memberId);
    m_representation = representation;
    return SC_SUCCESS;
}
