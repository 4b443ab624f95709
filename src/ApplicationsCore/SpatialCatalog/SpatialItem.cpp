#include "SpatialCatalog/SpatialItem.hpp"

StatusCode SpatialItem::Use(std::uint32_t purpose)
{
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_uses[purpose];
    return SC_SUCCESS;
}

StatusCode SpatialItem::Unuse(std::uint32_t purpose)
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_uses.find(purpose);
    if (found == m_uses.end())
        return SC_FAIL;
    if (--found->second == 0)
        m_uses.erase(found);
    return SC_SUCCESS;
}

bool SpatialItem::IsInUse() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_uses.empty();
}

std::string SpatialItem::GetName() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_name;
}

void SpatialItem::SetName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_name = name;
    m_changed = true;
}

bool SpatialItem::IsChanged() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_changed;
}
