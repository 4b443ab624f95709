#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "UISupport/UIListField.hpp"

// A list of setup entities: beside every item the name and ERID it stands
// for, index for index with the items (the list's own entries hold an empty
// pair). A name the operator types in is appended as a plain item; the
// page's AddItem with the new entity's pair then attaches the pair to it.
class KXBDCListField : public UIListField {
public:
    KXBDCListField(UIHandlerRouter& router, std::uint16_t listId, std::uint8_t optionFlags,
                   std::uint16_t stringObjectId = 0xFFFF, std::uint16_t addButtonId = 0xFFFF);

    // The text operations leave the pairs alone.
    using UIListField::AddItem;
    using UIListField::SetItem;
    using UIListField::SetItems;
    void RemoveItemsFrom(int index) override;

    // Each returns the item's index, or -1 when nothing was added.
    int AddItem(const std::string& name, const BDC_ERID& erid) { return AddItem(BDC_NameIDPair(name, erid)); }
    int AddItem(const BDC_NameIDPair& pair);
    int SetItem(int index, const std::string& name, const BDC_ERID& erid)
    {
        return SetItem(index, BDC_NameIDPair(name, erid));
    }
    int SetItem(int index, const BDC_NameIDPair& pair);
    // Rewrites the items after the list's own entries from the pairs.
    void SetItems(const std::vector<BDC_NameIDPair>& pairs);

    // An empty name and the undefined ERID outside the pairs.
    BDC_NameIDPair GetPair(int index) const;
    BDC_NameIDPair GetSelectedPair() const { return GetPair(GetSelectedIndex()); }
    int GetPairCount() const { return static_cast<int>(m_pairs.size()); }
    BDC_ERID GetERID(int index) const { return GetPair(index).GetID(); }
    BDC_ERID GetSelectedERID() const { return GetERID(GetSelectedIndex()); }
    // -1 for the undefined ERID or when no pair has it.
    int FindERID(const BDC_ERID& erid) const;
    // Selects the item of the ERID, or else the leading entry when the list
    // has one; returns what FindERID returned.
    int SelectERID(const BDC_ERID& erid);

private:
    std::vector<BDC_NameIDPair> m_pairs;
};
