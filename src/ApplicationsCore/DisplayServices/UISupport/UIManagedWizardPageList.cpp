#include "UISupport/UIManagedWizardPageList.hpp"

#include <algorithm>

void UIManagedWizardPageList::Add(const UIPageRef& page)
{
    if (!Contains(page.GetHandle()))
        m_pages.push_back(page);
}

void UIManagedWizardPageList::InsertAt(std::int32_t position, const UIPageRef& page)
{
    if (position < 0 || position >= GetCount()) {
        Add(page);
        return;
    }
    m_pages.insert(m_pages.begin() + position, page);
}

void UIManagedWizardPageList::Remove(std::uint16_t handle)
{
    const auto it = std::find_if(m_pages.rbegin(), m_pages.rend(),
                                 [handle](const UIPageRef& p) { return p.GetHandle() == handle; });
    if (it == m_pages.rend())
        return;
    m_pages.erase(std::next(it).base());
    ClampIndex();
}

void UIManagedWizardPageList::RemoveAfter(std::int32_t position)
{
    if (position == -1) {
        m_pages.clear();
        return;
    }
    if (position < 0 || position + 1 >= GetCount())
        return;
    m_pages.erase(m_pages.begin() + position + 1, m_pages.end());
    ClampIndex();
}

void UIManagedWizardPageList::Clear()
{
    m_pages.clear();
    m_index = -1;
}

void UIManagedWizardPageList::Start() { m_index = m_pages.empty() ? -1 : 0; }

void UIManagedWizardPageList::Next() { m_index = m_index + 1 < GetCount() ? m_index + 1 : -1; }

void UIManagedWizardPageList::Previous() { m_index = m_index - 1 >= 0 ? m_index - 1 : -1; }

bool UIManagedWizardPageList::GoTo(std::uint16_t handle)
{
    const auto it = std::find_if(m_pages.begin(), m_pages.end(),
                                 [handle](const UIPageRef& p) { return p.GetHandle() == handle; });
    if (it == m_pages.end())
        return false;
    m_index = static_cast<std::int32_t>(it - m_pages.begin());
    return true;
}

std::uint16_t UIManagedWizardPageList::GetCurrentHandle() const
{
    if (m_index < 0 || m_index >= GetCount())
        return UIPageRef::kNoHandle;
    return m_pages[static_cast<std::size_t>(m_index)].GetHandle();
}

bool UIManagedWizardPageList::Contains(std::uint16_t handle) const
{
    return std::any_of(m_pages.begin(), m_pages.end(), [handle](const UIPageRef& p) { return p.GetHandle() == handle; });
}

void UIManagedWizardPageList::ClampIndex()
{
    if (m_index >= GetCount())
        m_index = GetCount() - 1;
}

std::vector<std::uint16_t> UIManagedWizardPageList::GetHandles() const
{
    std::vector<std::uint16_t> handles;
    handles.reserve(m_pages.size());
    for (const UIPageRef& page : m_pages)
        handles.push_back(page.GetHandle());
    return handles;
}
