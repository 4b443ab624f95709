#include "RepresentationSystem/Representation.hpp"

#include "RepresentationSystem/RepresentationManager.hpp"

#include <mutex>
#include <shared_mutex>

namespace {

std::shared_mutex& TextLock()
{
    static std::shared_mutex lock;
    return lock;
}

} // namespace

Representation::Representation() = default;

Representation::~Representation() = default;

StatusCode Representation::Initialize(RepresentationManager* manager, const std::string& domainId,
                                      std::uint32_t domainTag)
{
    if (manager == nullptr || domainId.empty())
        return SC_PARAMETER_ERROR;
    m_manager = manager;
    m_domainId = domainId;
    m_domainTag = domainTag;
    WriteText(m_description, std::string());
    WriteText(m_name, std::string());
    WriteText(m_nameLanguage, manager->GetLanguage());
    return SC_SUCCESS;
}

std::string Representation::ReadText(const std::string& field)
{
    std::shared_lock<std::shared_mutex> lock(TextLock());
    return field;
}

void Representation::WriteText(std::string& field, const std::string& value)
{
    std::unique_lock<std::shared_mutex> lock(TextLock());
    field = value;
}

std::string Representation::GetName() const
{
    return ReadText(m_name);
}

std::string Representation::GetDescription() const
{
    return ReadText(m_description);
}

std::string Representation::GetNameLanguage() const
{
    return ReadText(m_nameLanguage);
}

void Representation::SetName(const std::string& name)
{
    WriteText(m_name, name);
}

void Representation::SetDescription(const std::string& description)
{
    WriteText(m_description, description);
}

void Representation::SetNameLanguage(const std::string& language)
{
    WriteText(m_nameLanguage, language);
}
