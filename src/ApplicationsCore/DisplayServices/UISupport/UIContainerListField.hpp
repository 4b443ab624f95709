#pragma once

#include <cstdint>
#include <vector>

#include "UISupport/UIAppField.hpp"

class UIHandlerRouter;
class UINumberChangeEvent;

// An Input List of objects the pool already has (containers, for one).
class UIContainerListField : public UIAppField {
public:
    static constexpr int kMaxItems = 253;

    UIContainerListField(UIHandlerRouter& router, std::uint16_t listId);
    ~UIContainerListField() override;
    UIContainerListField(const UIContainerListField&) = delete;
    UIContainerListField& operator=(const UIContainerListField&) = delete;

    virtual void RemoveItemsFrom(int index);

    void SetSelectedIndex(int index);
    int GetSelectedIndex() const { return m_selected; }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    std::uint16_t GetItemObjectId(int index) const;
    // -1 when the list is full.
    int AddItem(std::uint16_t objectId);
    int SetItem(int index, std::uint16_t objectId);
    int SetItems(const std::vector<std::uint16_t>& objectIds);
    // 0 <= first <= end <= item count.
    void RemoveItems(int first, int end);

    void OnSelectionChange(UINumberChangeEvent* event);

private:
    void SendItem(int index, std::uint16_t objectId) const;

    UIHandlerRouter& m_router;
    int m_selected = -1;
    std::vector<std::uint16_t> m_items;
    std::uint32_t m_changeDelegate;
};
