#pragma once

#include "BDC/BDC_ERID.hpp"
#include "SpatialCatalog/SpatialItem.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"

namespace gdrbltest {

// The item of a collection with the tag, as its own class; null when none.
template <typename Item>
Item* ItemOf(SpatialItemsCollection* collection, const BDC_ERID& tag)
{
    if (collection == nullptr)
        return nullptr;
    Item* found = nullptr;
    collection->Lock();
    collection->Reset();
    for (SpatialItem* item = collection->GetNext(); item != nullptr; item = collection->GetNext()) {
        BDC_ERID id;
        item->GetERID(id);
        if (id == tag)
            found = dynamic_cast<Item*>(item);
    }
    collection->Release();
    return found;
}

}  // namespace gdrbltest
