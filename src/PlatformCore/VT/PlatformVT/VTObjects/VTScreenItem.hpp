#pragma once

#include <cstdint>
#include <memory>

#include "MessageLibrary/VTRect.hpp"
#include "VTCommon/VTPoolObjRef.hpp"

// One drawn object or drawn area of a render pass. Items are copies that
// name their object by reference, so a list stays valid when objects go.
class VTScreenItem {
public:
    static constexpr std::uint8_t kNoBlend = 255;
    static constexpr std::uint8_t kNoListItem = 255;

    VTScreenItem() = default;

    const VTPoolObjRef& GetPoolObjRef() const { return m_reference; }
    void SetReference(const VTPoolObjRef& reference) { m_reference = reference; }
    const VTRect& GetRect() const { return m_rect; }
    void SetRect(const VTRect& rect) { m_rect = rect; }
    std::int32_t GetX() const { return m_x; }
    std::int32_t GetY() const { return m_y; }
    void SetPosition(std::int32_t x, std::int32_t y)
    {
        m_x = x;
        m_y = y;
    }

    bool GetDitherFlag() const { return m_dither != 0; }
    void SetDitherFlag(bool dither) { m_dither = dither ? 1 : 0; }
    std::uint8_t GetBlendColour() const { return m_blendColour; }
    void SetBlendColour(std::uint8_t colour) { m_blendColour = colour; }
    std::uint8_t GetListItemIndex() const { return m_listItemIndex; }
    void SetListItemIndex(std::uint8_t index) { m_listItemIndex = index; }
    bool IsListItem() const { return m_listItemIndex != kNoListItem; }
    bool IsCursorItem() const { return m_cursor != 0; }
    void SetCursorFlag(bool cursor) { m_cursor = cursor ? 1 : 0; }
    bool IsSelectable() const { return m_selectable != 0; }
    void SetSelectableFlag(bool selectable) { m_selectable = selectable ? 1 : 0; }

    // Whether a touch or the cursor may act on the item: its object takes
    // input, or a drop-down is open and the item is one of its entries or the
    // open list itself.
    bool AcceptsInput() const;

private:
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::uint8_t m_dither = 0;
    std::uint8_t m_blendColour = kNoBlend;
    std::uint8_t m_listItemIndex = kNoListItem;
    std::uint8_t m_cursor = 0;
    std::uint8_t m_selectable = 0;
    VTPoolObjRef m_reference;
    VTRect m_rect;
};

// The output of a render pass, allocated once at its capacity and reused.
class VTScreenItemList {
public:
    static constexpr std::uint32_t kDefaultCapacity = 10000;

    explicit VTScreenItemList(std::uint32_t capacity = kDefaultCapacity);

    // Copies the item to the end; false, nothing stored, when full.
    bool Add(const VTScreenItem& item);
    VTScreenItem* GetItem(std::uint32_t index);
    const VTScreenItem* GetItem(std::uint32_t index) const;
    std::uint32_t GetCount() const { return m_count; }
    std::uint32_t GetCapacity() const { return m_capacity; }
    void Clear() { m_count = 0; }

private:
    std::uint32_t m_capacity;
    std::uint32_t m_count = 0;
    std::unique_ptr<VTScreenItem[]> m_items;
};
