#pragma once

#include "VTGALTestSupport.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTScreenItem.hpp"

namespace vtobjects_test {

// Paints a render pass's screen items in order, as the screen manager does:
// each object draws itself at its item's position, blend and dither items
// cover their rectangles. Objects are found in the given pool or through the
// installed services.
inline void PaintItems(VTGALWin32& surface, const VTScreenItemList& list, const VTObjectPool& pool)
{
    for (std::uint32_t i = 0; i < list.GetCount(); ++i) {
        const VTScreenItem* item = list.GetItem(i);
        const VTRect& rect = item->GetRect();
        if (item->GetBlendColour() != VTScreenItem::kNoBlend) {
            surface.AlphaBlendRect(item->GetBlendColour(), rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight());
            continue;
        }
        if (item->GetDitherFlag()) {
            surface.DitherRect(8, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight());
            continue;
        }
        const VTPoolObjRef& ref = item->GetPoolObjRef();
        const VTObjectPool* owner = &pool;
        if (ref.GetPoolId() != pool.GetObjectId()) {
            VTObjectServices* services = VTGetObjectServices();
            owner = services != nullptr ? services->GetObjectPool(ref.GetPoolId()) : nullptr;
        }
        if (VTDisplayable* object = owner != nullptr ? owner->GetDisplayableObject(ref.GetObjectId()) : nullptr)
            object->Draw(surface, item->GetX(), item->GetY());
    }
}

} // namespace vtobjects_test
