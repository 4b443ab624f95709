#pragma once

#include <cstdint>
#include <vector>

#include "VTObjects/VTFields.hpp"

class VTScreenItemList;

// Shows one of a list of item objects in its field, and lets the operator
// pick another from a drop-down drawn over the mask. Only one list can be
// open on the whole terminal.
class VTInputList : public VTInputOutputField {
public:
    static constexpr std::uint8_t kNoValue = 255;
    // An 8-bit count: a list never grows past it.
    static constexpr std::uint32_t kMaxItems = 255;
    static constexpr std::uint8_t kAttributeWidth = 1;
    static constexpr std::uint8_t kAttributeHeight = 2;
    static constexpr std::uint8_t kAttributeVariable = 3;
    static constexpr std::uint8_t kAttributeOptions = 5;
    // Steps of RenderDropDown: a row, or a page.
    static constexpr std::int32_t kPageDown = 5;
    static constexpr std::int32_t kPageUp = -5;
    // The drop-down's frame and scroll bar in the user settings pool.
    static constexpr std::uint16_t kRowsBackgroundId = 30006;
    static constexpr std::uint16_t kRowsOutlineId = 30007;
    static constexpr std::uint16_t kTrackId = 30003;
    static constexpr std::uint16_t kPageUpButtonId = 1004;
    static constexpr std::uint16_t kPageDownButtonId = 1056;
    static constexpr std::uint16_t kThumbButtonId = 1058;
    static constexpr std::uint16_t kBarButtonId = 1087;

    VTInputList();
    ~VTInputList() override;
    VTInputList(const VTInputList&) = delete;
    VTInputList& operator=(const VTInputList&) = delete;

    std::uint8_t GetType() const override { return VT_TYPE_INPUT_LIST; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t GetSerializedSize() const override;
    std::uint32_t CheckReferences() override;
    std::uint32_t CheckGraph(VTGraphPath& path, std::uint64_t allowed) override;
    std::uint64_t GetAllowedChildTypes() const override;
    bool UsesObject(std::uint16_t objectId) const override;
    bool IsSelectable() const override;
    bool IsEnabled(std::uint32_t region) override;
    std::uint32_t OnEnterRelease() override;
    std::uint32_t OnEsc() override;
    void Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                bool selectableContext) override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;
    std::uint32_t WriteOptions(std::uint8_t* out) override;

    virtual std::uint8_t GetItemCount() const { return m_itemCount; }
    virtual void SetItemCount(std::uint8_t count) { m_itemCount = count; }
    virtual std::uint8_t GetOwnValue() const { return m_value; }
    virtual std::uint32_t CheckChangeListItem(std::uint8_t index, std::uint16_t id);
    virtual std::uint32_t ChangeListItem(std::uint8_t index, std::uint16_t id);
    virtual void SetListItem(std::uint8_t index, std::uint16_t id);
    virtual void DrawDropDownButton(VTGALWin32& surface, std::int32_t x, std::int32_t y);
    // The number variable's low 8 bits when there is one, else the own value.
    virtual std::uint8_t GetValue() const;
    virtual void SetValue(std::uint8_t value, bool toVariable);
    virtual void HighlightSelectedItem(bool flag);
    virtual std::uint32_t CheckChangeValue(std::uint32_t value);
    virtual std::uint32_t ChangeValue(std::uint32_t value, bool toVariable);
    virtual VTDisplayable* GetShownItemObject() const;
    virtual VTObject* GetItemObject(std::uint32_t index) const;
    virtual VTObject* GetSelectedItemObject() const;
    // The item's object as the list and its drop-down draw it; null for an
    // empty item or one that draws nothing.
    virtual VTDisplayable* GetItemDisplayable(std::uint32_t index) const;
    // False, nothing added, once the list holds 255 items.
    virtual bool AddItem(VTObject* object);
    virtual bool AddItem(std::uint16_t id);
    virtual void RemoveItem(std::uint8_t index);
    virtual void RemoveAllItems();
    // Draws the open drop-down for the field at that screen rectangle into
    // the drop-down's item list, moved by step rows (0 none, ±1 a row,
    // kPageDown, kPageUp).
    virtual void RenderDropDown(const VTRect& field, std::int32_t step);
    virtual bool IsItemShowable(const VTObject* object) const;
    virtual void SetPendingValue(std::uint8_t value) { m_pendingValue = value; }
    // The rows the drop-down shows; false when the field is not on the
    // active mask (the list is then closed).
    virtual bool LayoutDropDown();

    // The row of that item, touched on the open drop-down: it becomes the
    // selected row and the value, which Enter then takes.
    void TakeRow(std::uint8_t index);

    bool IsOpen() const { return m_open != 0; }
    std::uint8_t GetValueAtOpening() const { return m_valueAtOpening; }
    const std::vector<std::uint16_t>& GetItems() const { return m_items; }
    // The width of the drop-down button in a proprietary pool's field.
    std::uint16_t GetDropDownButtonWidth() const;

    // The terminal-wide drop-down.
    static bool IsDropDownOpen();
    static VTScreenItemList& GetDropDownItems();
    static std::int32_t GetSelectedRow();
    static std::int32_t GetFirstShownRow();
    // The screen rectangle of the field the drop-down belongs to.
    static const VTRect& GetDropDownField();
    static void ResetDropDownForTest();

private:
    // Item indexes of the rows a drop-down shows, in list order.
    std::vector<std::uint8_t> ShownRows() const;
    bool IsProprietary() const;
    void ReportListValue(std::uint8_t value);
    void SendNumericValue(std::uint8_t value);
    void Close();
    void RenderScrollBar(VTObjectPool& settings, VTScreenItemList& list, std::int32_t x, std::int32_t top,
                         std::int32_t rows, std::int32_t fit, std::int32_t first, std::int32_t last);

    std::uint8_t m_itemCount = 0;
    // Object ids, 0xFFFF for an empty item.
    std::vector<std::uint16_t> m_items;
    std::uint8_t m_open = 0;
    std::uint8_t m_value = kNoValue;
    std::uint8_t m_valueAtOpening = kNoValue;
    // As received; 4 or more is reported by the check.
    std::uint8_t m_options = 1;
    std::uint8_t m_pendingValue = kNoValue;
};
