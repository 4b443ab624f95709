#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "UISupport/UIListField.hpp"

// A list of named records: each item after the list's own entries stands for
// one name and id. A name the operator types in comes without an id until
// the list is filled again.
class KXBDCListField : public UIListField {
public:
    KXBDCListField(UIHandlerRouter& router, std::uint16_t listId, std::uint8_t optionFlags,
                   std::uint16_t stringObjectId = 0xFFFF, std::uint16_t addButtonId = 0xFFFF);

    // The items after the list's own entries become the pairs' names.
    void SetNameIdPairs(const std::vector<BDC_NameIDPair>& pairs);
    // False (and nothing selected anew) when no item has the id.
    bool SelectById(const BDC_ERID& id);
    // The selected item's pair; an empty name and undefined id on the list's
    // own entries.
    BDC_NameIDPair GetSelectedPair() const;
    BDC_ERID GetSelectedId() const { return GetSelectedPair().GetID(); }
    const std::vector<BDC_NameIDPair>& GetPairs() const { return m_pairs; }

    using UIListField::AddItem;
    int AddItem(const std::string& text) override;
    void RemoveItemsFrom(int index) override;

private:
    int FirstRecordIndex() const { return ToListIndex(0); }

    std::vector<BDC_NameIDPair> m_pairs;
};
