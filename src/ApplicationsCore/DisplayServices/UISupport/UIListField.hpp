#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "UISupport/UIAppField.hpp"
#include "UISupport/UIRefusalRetry.hpp"
#include "UISupport/UIStringField.hpp"
#include "UISupport/UIStringInputField.hpp"

class UIButtonActivationEvent;
class UIEnableDisableResponseEvent;
class UIESCEvent;
class UIHandlerRouter;
class UINumberChangeEvent;
class UINumberChangeResponseEvent;
class UIStringChangeEvent;
class UIStringValueEvent;

// An Input List of texts, one run-time Output String per item. A list may
// lead with an entry of its own (bit 1) and carry an "add" entry (bit 0)
// that opens an input string where the operator types a new name; blank
// and duplicate names are refused.
class UIListField : public UIAppField {
public:
    static constexpr std::uint8_t kAddEntry = 0x01;
    static constexpr std::uint8_t kLeadingEntry = 0x02;
    // The object the add entry shows.
    static constexpr std::uint16_t kAddEntryObject = 1253;
    static constexpr std::size_t kMaxDefaultTextLength = 17;

    // What the last typed or programmatic add came to.
    enum AddState : std::uint8_t { AddedOrSelected = 0, ListFullOrFailed = 1, BlankText = 2, Duplicate = 4 };

    UIListField(UIHandlerRouter& router, std::uint16_t listId, std::uint8_t optionFlags,
                std::uint16_t stringObjectId = 0xFFFF, std::uint16_t inputAttributesId = 0xFFFF,
                std::uint16_t addButtonId = 0xFFFF);
    ~UIListField() override;
    UIListField(const UIListField&) = delete;
    UIListField& operator=(const UIListField&) = delete;

    // Each returns the item's index, or -1 when the list is full or no
    // object could be had.
    virtual int AddItem(const std::string& text);
    virtual int AddItem(std::uint16_t variableId);
    virtual int SetItem(int index, const std::string& text);
    virtual int SetItem(int index, std::uint16_t variableId);
    virtual int SetItems(const std::vector<std::string>& texts);
    virtual void RemoveItemsFrom(int index);

    void SetSelectedIndex(int index);
    int GetSelectedIndex() const { return m_selected; }
    std::uint8_t GetAddItemState() const { return m_addState; }
    bool AddItemFailed() const { return m_addState != AddedOrSelected; }
    bool HasAddEntry() const { return (m_options & kAddEntry) != 0; }
    bool HasLeadingEntry() const { return (m_options & kLeadingEntry) != 0; }
    int GetOptionItemIndex() const;
    int GetMaximumItemCount() const;
    UIStringInputField& GetStringInputField() { return m_entry; }
    const std::string& GetDefaultText() const { return m_defaultText; }

    // An index on an extra entry moves past it.
    int ToListIndex(int index) const;
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    std::uint16_t GetItemObjectId(int index) const;
    bool GetItemText(int index, std::string& text) const;
    // Ignores case and the items' surrounding spaces; -1 when none matches.
    int FindItem(const std::string& text) const;
    void AddOrSelectItem(const std::string& text);
    void RequestStringValue();
    void HideAddEntry(bool hide);
    int AppendItem(const UIStringField& item);

    void OnSelectionChange(UINumberChangeEvent* event);
    void OnItemEntered(UIStringChangeEvent* event);
    void OnEntryEscaped(UIESCEvent* event);
    void OnSelectionResponse(UINumberChangeResponseEvent* event);
    void OnEnableDisableResponse(UIEnableDisableResponseEvent* event);
    void OnDefaultText(UIStringValueEvent* event);
    void OnAddButton(UIButtonActivationEvent* event);

private:
    bool IsFull() const { return GetItemCount() >= GetMaximumItemCount(); }
    // An output string for a new item; 0xFFFF when the list is full or
    // none can be had.
    std::uint16_t TakeItemObject() const;
    void Choose(int index);
    void SelectAdded(int index);

    UIHandlerRouter& m_router;
    UIStringInputField m_entry;
    std::string m_defaultText = "Default";
    int m_selected = -1;
    int m_previous = -1;
    std::uint8_t m_options;
    std::uint8_t m_addState = AddedOrSelected;
    std::uint16_t m_stringObject;
    std::vector<UIStringField> m_items;
    UIRefusalRetry m_retry;
    std::vector<std::uint32_t> m_delegates;
};
