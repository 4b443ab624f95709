#pragma once

#include <cstdint>
#include <vector>

#include "UISupport/UIPageRef.hpp"

// The steps of the wizard in order and the current one (-1: none). Running
// past either end leaves no step current; the list stays until cleared.
class UIManagedWizardPageList {
public:
    UIManagedWizardPageList() = default;
    UIManagedWizardPageList(const UIManagedWizardPageList&) = default;
    UIManagedWizardPageList& operator=(const UIManagedWizardPageList&) = default;
    virtual ~UIManagedWizardPageList() = default;

    void Add(const UIPageRef& page);
    // Outside the list: as Add. Inside: inserted there, even when the page
    // is already a step.
    void InsertAt(std::int32_t position, const UIPageRef& page);
    void Remove(std::uint16_t handle);
    // -1: every entry, the index left as it is.
    void RemoveAfter(std::int32_t position);
    void Clear();
    void Start();
    void Next();
    void Previous();
    bool GoTo(std::uint16_t handle);

    std::uint16_t GetCurrentHandle() const;
    // The steps' page handles in order.
    std::vector<std::uint16_t> GetHandles() const;
    bool Contains(std::uint16_t handle) const;
    bool IsActive() const { return m_index != -1; }
    std::int32_t GetIndex() const { return m_index; }
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_pages.size()); }

private:
    void ClampIndex();

    std::vector<UIPageRef> m_pages;
    std::int32_t m_index = -1;
};
