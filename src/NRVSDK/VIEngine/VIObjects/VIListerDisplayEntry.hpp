#pragma once

#include <cstdint>

#include "VIObjects/VIContainer.hpp"

class VILister;
class VIListerItem;

// One visible row of a list the client draws: a free-standing object (no
// pool, no record) that stands for the container really holding the row's
// objects and shows or hides it as the list scrolls.
class VIListerDisplayEntry : public VIContainer {
public:
    explicit VIListerDisplayEntry(VILister* owner);

    std::uint32_t HandleMessage(VTMessage*) override { return 0; }
    // Remembers the flag and hands it to the row container; 1 without one.
    std::uint32_t HideShow(bool show) override;

    // Remembers the flag; 1 without a row container. Showing shows the row
    // container, hiding goes through HideRow.
    virtual std::uint32_t SetVisible(bool visible);
    virtual std::uint32_t OnRowChanged();
    // Writes the item's values into the row's objects.
    virtual std::uint32_t FillRow(VIListerItem& item) = 0;
    // Hides the row container, or marks the row hidden when there is none.
    virtual std::uint32_t HideRow();

    void AttachItem(VIListerItem* item, std::int8_t rowIndex)
    {
        m_item = item;
        m_rowIndex = rowIndex;
    }
    void SetRowContainer(VIContainer* row) { m_rowContainer = row; }
    std::int8_t GetRowIndex() const { return m_rowIndex; }
    bool IsSameRow(const VIListerDisplayEntry* other) const
    {
        return other != nullptr && other->m_rowIndex == m_rowIndex;
    }
    bool IsVisible() const { return m_visible; }
    VILister* GetOwner() const { return m_owner; }
    VIListerItem* GetItem() const { return m_item; }

private:
    VILister* m_owner;
    bool m_visible = false;
    std::int8_t m_rowIndex = -1;
    VIContainer* m_rowContainer = nullptr;
    VIListerItem* m_item = nullptr;
};
