#pragma once

#include <cstdint>
#include <vector>

#include "UISupport/UIPageRef.hpp"

// The open popups or warnings, bottom first: the last entry is on top.
class UIManagedPopupList {
public:
    UIManagedPopupList() = default;
    UIManagedPopupList(const UIManagedPopupList&) = default;
    UIManagedPopupList& operator=(const UIManagedPopupList&) = default;
    virtual ~UIManagedPopupList() = default;

    // An entry already open keeps its place.
    void Add(const UIPageRef& page);
    void Remove(std::uint16_t handle);
    bool Contains(std::uint16_t handle) const;
    std::uint16_t GetTopHandle() const;
    // Highest priority on top; equal priorities keep their order of arrival
    // (newest on top), however many are open.
    void SortByPriority();

    bool IsEmpty() const { return m_pages.empty(); }
    std::size_t GetCount() const { return m_pages.size(); }

private:
    std::vector<UIPageRef> m_pages;
};
