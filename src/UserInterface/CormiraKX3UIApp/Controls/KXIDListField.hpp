#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "UISupport/UIListField.hpp"

// A list of task data records: beside every item the record's id, index for
// index with the items. The list always has its leading and its add entry;
// they, and every item added without an id (a name the operator typed
// among them), carry the default id.
class KXIDListField : public UIListField {
public:
    KXIDListField(UIHandlerRouter& router, std::uint16_t listId, std::uint16_t stringObjectId, std::uint32_t defaultId);

    int AddItem(const std::string& text) override;
    int AddItem(std::uint16_t variableId) override;
    int SetItem(int index, const std::string& text) override { return SetItem(index, text, m_defaultId); }
    int SetItem(int index, std::uint16_t variableId) override;
    int SetItems(const std::vector<std::string>& texts) override;
    void RemoveItemsFrom(int index) override;

    // Each returns the item's index, or -1 when nothing changed.
    int AddItem(const std::string& text, std::uint32_t id);
    int SetItem(int index, const std::string& text, std::uint32_t id);
    // Nothing happens unless both have the same length.
    void SetItems(const std::vector<std::string>& texts, const std::vector<std::uint32_t>& ids);

    // The default id outside the list.
    std::uint32_t GetID(int index) const;
    std::uint32_t GetSelectedID() const { return GetID(GetSelectedIndex()); }
    // The first item's index with the id; -1, the selection kept, when none.
    int SelectID(std::uint32_t id);
    std::uint32_t GetDefaultID() const { return m_defaultId; }

private:
    int Appended(int index, std::uint32_t id);

    std::uint32_t m_defaultId;
    std::vector<std::uint32_t> m_ids;
};
