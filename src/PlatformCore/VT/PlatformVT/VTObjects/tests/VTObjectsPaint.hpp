#pragma once

#include "VTGALTestSupport.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTScreenItem.hpp"
#include "VTObjectsTestSupport.hpp"

namespace vtobjects_test {

// An object that fills its whole area with one colour, so that a drawing
// shows where its parent put it.
class PaintedBlock : public TestDisplayable {
public:
    PaintedBlock(std::uint8_t type, std::uint8_t colour, std::uint16_t width, std::uint16_t height)
        : TestDisplayable(type), m_colour(colour)
    {
        SetSizeForTest(width, height);
    }
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override
    {
        surface.FillRect(m_colour, x, y, GetWidth(), GetHeight());
    }

protected:
    std::uint8_t Colour() const { return m_colour; }

private:
    std::uint8_t m_colour;
};

// An object drawn as a one-pixel frame of its area.
class PaintedFrame : public PaintedBlock {
public:
    using PaintedBlock::PaintedBlock;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override
    {
        surface.Rect(Colour(), x, y, GetWidth(), GetHeight(), 1, 0xFFFFFFFFu, 0);
    }
};

// Paints a render pass's screen items in order, as the screen manager does:
// each object draws itself at its item's position, blend and dither items
// cover their rectangles. Objects are found in the given pool or through the
// installed services.
inline void PaintItems(VTGALWin32& surface, const VTScreenItemList& list, const VTObjectPool& pool)
{
    for (std::uint32_t i = 0; i < list.GetCount(); ++i) {
        const VTScreenItem* item = list.GetItem(i);
        const VTRect& rect = item->GetRect();
        // Rows of a drop-down: their list paints them.
        if (item->IsListItem())
            continue;
        surface.SetClipRect(rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight());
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
    surface.SetClipRect(0, 0, surface.GetWidth(), surface.GetHeight());
}

// The mask's background, then what its render pass paints.
inline void DrawMask(VTObjectPool& pool, std::uint16_t maskId, VTGALWin32& surface)
{
    VTDisplayable* mask = pool.GetDisplayableObject(maskId);
    ASSERT_NE(mask, nullptr);
    surface.FillRect(mask->GetBackgroundColour(), 0, 0, surface.GetWidth(), surface.GetHeight());
    VTScreenItemList items;
    mask->Render(VTRect(0, 0, surface.GetWidth(), surface.GetHeight()), items, 0, 0, true);
    PaintItems(surface, items, pool);
}

} // namespace vtobjects_test
