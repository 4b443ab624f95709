#include "UISupport/UIManagedPopupList.hpp"

#include <algorithm>

void UIManagedPopupList::Add(const UIPageRef& page)
{
    if (!Contains(page.GetHandle()))
        m_pages.push_back(page);
}

void UIManagedPopupList::Remove(std::uint16_t handle)
{
    const auto it = std::find_if(m_pages.rbegin(), m_pages.rend(),
                                 [handle](const UIPageRef& p) { return p.GetHandle() == handle; });
    if (it != m_pages.rend())
        m_pages.erase(std::next(it).base());
}

bool UIManagedPopupList::Contains(std::uint16_t handle) const
{
    return std::any_of(m_pages.begin(), m_pages.end(), [handle](const UIPageRef& p) { return p.GetHandle() == handle; });
}

std::uint16_t UIManagedPopupList::GetTopHandle() const
{
    return m_pages.empty() ? UIPageRef::kNoHandle : m_pages.back().GetHandle();
}

void UIManagedPopupList::SortByPriority()
{
    std::stable_sort(m_pages.begin(), m_pages.end(),
                     [](const UIPageRef& a, const UIPageRef& b) { return a.GetPriority() < b.GetPriority(); });
}
