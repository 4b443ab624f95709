/*
 * Keeps the id, active flag, name and change stamp that the crops share. The setters of id, active
 * flag and name store the value and then go through StampUnlessLoading, so a running setup load
 * leaves the time and source node alone.
 */
#include "BDC/BDC_NamedStateType.hpp"

#include "BDC/BDC_Globals.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"

BDC_NamedStateType::BDC_NamedStateType(const std::string& name, std::uint32_t id) : m_id(id), m_name(name)
{
    // Unconditional, unlike the setters: an object built during a load also starts with the
    // current time, until SetLastModified replaces it.
    MarkModified();
}

// Ids alone decide; name and number qualifier are not compared.
bool BDC_NamedStateType::IsSameEntity(const BDC_NamedStateType* other) const
{
    return other != nullptr && other->m_id == m_id;
}

void BDC_NamedStateType::WriteVersionAttributes(QBXMLWRTRElement* element)
{
    WriteTimeStampAttribute(element, "lastModified", m_lastModified);
    WriteERIDAttribute(element, "sourceNode", m_sourceNode);
}

OperationResult BDC_NamedStateType::GetId(std::uint32_t* id) const
{
    if (id == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    *id = m_id;
    return BDC_SUCCESS;
}

void BDC_NamedStateType::SetId(std::uint32_t id)
{
    m_id = id;
    StampUnlessLoading();
}

void BDC_NamedStateType::SetActive(bool active)
{
    m_active = active;
    StampUnlessLoading();
}

OperationResult BDC_NamedStateType::GetName(std::string* name) const
{
    if (name == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    *name = m_name;
    return BDC_SUCCESS;
}

void BDC_NamedStateType::SetName(const std::string& name)
{
    m_name = name;
    StampUnlessLoading();
}

void BDC_NamedStateType::MarkModified()
{
    m_lastModified = DateTime::Now();
    m_sourceNode = BDC_ERID();
}

void BDC_NamedStateType::StampUnlessLoading()
{
    if (!SetupLoadInProgress.load())
        MarkModified();
}
