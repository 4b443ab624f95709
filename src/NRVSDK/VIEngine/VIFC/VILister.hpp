#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <list>
#include <new>

#include "OSWrapper/Assert.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VIFC/VIList.hpp"
#include "VIFC/VIListerRef.hpp"
#include "VIObjects/VIContainer.hpp"
#include "VIObjects/VIFillAttribute.hpp"
#include "VIObjects/VILineAttribute.hpp"
#include "VIObjects/VIListerDisplayEntry.hpp"
#include "VIObjects/VIListerItem.hpp"
#include "VIObjects/VIOutputString.hpp"
#include "VIObjects/VIRectangle.hpp"
#include "VIObjects/VIScrollBar.hpp"

// Rectangle 0 is the whole list, 1 and 2 the up and down buttons, the rows
// follow: their number bounds the rows of a list.
constexpr int FIRST_BUTTON_RECT = 3;
constexpr int LAST_BUTTON_RECT = 22;

struct VIListerRect {
    std::int32_t left = -1, top = -1, right = -1, bottom = -1;
};

// The scrolling list of an internal application: a fixed number of rows
// (display entries, owned by the lister) inside one of its masks, with an up
// button, a down button and a scroll bar in a column on the left. Create
// builds every object into the application's pool; the items are then
// mapped onto the rows, scrolling by row or by page. No lock: the owner calls
// it from one thread at a time.
//
// Item derives from VIListerItem, DisplayEntry from VIListerDisplayEntry,
// List from VIList, Button from VIInputButton. An Item that keeps its list
// sorted provides int InsertSorted(std::list<VIListerRef<Item>>&, int count),
// inserting itself and returning its index.
template <typename Item, typename DisplayEntry, typename List, typename Button, typename Owner> class VILister {
public:
    using ItemRef = VIListerRef<Item>;
    using EntryRef = VIListerRef<DisplayEntry>;
    using ItemList = std::list<ItemRef>;
    using EntryList = std::list<EntryRef>;

    static constexpr int kMaxEntries = LAST_BUTTON_RECT - FIRST_BUTTON_RECT;
    static constexpr int kShowRetries = 4;
    static constexpr std::uint32_t kShowRetryMs = 100;
    static constexpr const char* kSource = "NRVSDK\\VIEngine\\VIFC\\VILister";

    VILister() = default;
    virtual ~VILister()
    {
        ClearItems(false, true);
        for (EntryRef& entry : m_entries)
            delete entry.Get();
    }
    VILister(const VILister&) = delete;
    VILister& operator=(const VILister&) = delete;

    // Takes the entry (the lister owns it from now on); one of more than the
    // rows a list has is refused and destroyed.
    bool AddDisplayEntry(EntryRef entry)
    {
        if (!entry)
            return false;
        if (static_cast<int>(m_entries.size()) >= kMaxEntries) {
            AssertionFailed("m_entries.size() < (LAST_BUTTON_RECT - FIRST_BUTTON_RECT)", kSource, __LINE__);
            delete entry.Get();
            return false;
        }
        m_entries.push_back(entry);
        return true;
    }

    void Create(VIObjectPool* pool, std::uint16_t listObjectId, std::uint16_t width, std::uint16_t height,
                int numberOfEntries, std::uint16_t upFaceId, std::uint16_t downFaceId, std::uint16_t headerObjectId,
                std::uint16_t scrollBarMode, bool pageMode, bool rowsSelectable, std::uint16_t titleFontId,
                std::uint16_t titleVariableId, std::uint8_t backgroundColour)
    {
        m_pool = pool;
        m_width = width;
        m_height = height;
        m_trackLength = height > 80 ? height - 80u : 0u;
        if (numberOfEntries > kMaxEntries) {
            AssertionFailed("number_of_entries <= (LAST_BUTTON_RECT - FIRST_BUTTON_RECT)", kSource, __LINE__);
            numberOfEntries = kMaxEntries;
        }
        m_entriesHigh = static_cast<std::int8_t>(
            std::min<int>(std::max(numberOfEntries, 0), static_cast<int>(m_entries.size())));
        const int rowHeight = height / std::max(numberOfEntries, 1);
        m_list = new (std::nothrow) List(pool);
        if (m_list == nullptr)
            AssertionFailed("VIListPtr", kSource, __LINE__);
        m_scrollBarMode = (scrollBarMode == 0 || scrollBarMode == 1 || scrollBarMode == 0xFFFF) ? scrollBarMode : 1;
        m_pageMode = pageMode;
        m_rowsSelectable = rowsSelectable;
        m_headerObjectId = headerObjectId;

        const std::uint16_t trackFill = (new VIFillAttribute(pool, 0xFFFF, 2, 233, 0xFFFF))->GetObjectId();
        const std::uint16_t backgroundFill =
            (new VIFillAttribute(pool, 0xFFFF, 2, backgroundColour, 0xFFFF))->GetObjectId();
        const std::uint16_t thumbFill = (new VIFillAttribute(pool, 0xFFFF, 2, 235, 0xFFFF))->GetObjectId();
        new VIFillAttribute(pool, 0xFFFF, 2, 232, 0xFFFF);
        const std::uint16_t thumbLine = (new VILineAttribute(pool, 0xFFFF, 3, 234, 0xFFFF))->GetObjectId();

        VIChildList outer;
        if (headerObjectId != 0xFFFF) {
            VIChildList header{VIObjectRef(static_cast<std::int16_t>(headerObjectId), 2, 0)};
            if (titleVariableId != 0xFFFF) {
                auto* title = new VIOutputString(pool, 0xFFFF, width, 30, 1, titleFontId, 1, titleVariableId, 0, 1, " ");
                header.push_back(Ref(title->GetObjectId(), 46, 9));
            }
            m_header = new VIContainer(pool, 0xFFFF, width, height, 0, header);
            outer.push_back(Ref(m_header->GetObjectId(), 2, 2));
        }
        auto* background = new VIRectangle(pool, 0xFFFF, 0xFFFF, width, height, 0x0F, backgroundFill);
        m_background = new VIContainer(pool, 0xFFFF, width, height, 1, {Ref(background->GetObjectId(), 0, 0)});
        outer.push_back(Ref(m_background->GetObjectId(), 2, 2));

        auto* track = new VIRectangle(pool, 0xFFFF, 0xFFFF, 40, height, 0, trackFill);
        m_upButton = new Button(pool, 0xFFFF, 40, 40, 235, 233, 1, 0, VIChildList{Ref(upFaceId, 0, 0)});
        m_downButton = new Button(pool, 0xFFFF, 40, 40, 235, 233, 1, 0, VIChildList{Ref(downFaceId, 0, 0)});
        m_upButtonId = m_upButton->GetObjectId();
        m_downButtonId = m_downButton->GetObjectId();
        auto* thumb = new VIRectangle(pool, 0xFFFF, thumbLine, 40, 40, 0, thumbFill);
        auto* thumbContainer = new VIContainer(pool, 0xFFFF, 40, static_cast<std::uint16_t>(m_trackLength + 1), 1,
                                               {Ref(thumb->GetObjectId(), 0, 0)});
        const std::uint16_t column =
            (new VIContainer(pool, 0xFFFF, 40, height, 0,
                             {Ref(track->GetObjectId(), 0, 0), Ref(m_upButtonId, 0, 0),
                              Ref(m_downButtonId, 0, static_cast<std::int32_t>(height) - 40),
                              Ref(thumbContainer->GetObjectId(), 0, 39)}))
                ->GetObjectId();
        outer.push_back(Ref(column, 2, 2));

        m_scrollBar = new VIScrollBar(pool, m_scrollBarMode, 0xFFFF, column, thumbContainer, thumb->GetObjectId(), false);
        m_scrollBar->SetTrackHeight(static_cast<std::int32_t>(m_trackLength));
        m_scrollBar->SetVisibleRows(static_cast<std::uint16_t>(m_entriesHigh));

        m_lastRowObjectId = static_cast<std::int16_t>(m_downButtonId);
        int k = 0;
        for (EntryRef& entry : m_entries) {
            if (k >= m_entriesHigh)
                break;
            entry->SetOwner(m_list);
            entry->SetRowPool(pool);
            entry->SetRowNumber(static_cast<std::uint8_t>(k + 1));
            entry->CreateRow(static_cast<std::uint16_t>(width - 40), static_cast<std::uint16_t>(rowHeight), 1);
            if (entry->GetSelectableId() != -1)
                m_lastRowObjectId = entry->GetSelectableId();
            if (VIContainer* row = entry->GetRowContainer())
                outer.push_back(Ref(row->GetObjectId(), 42, 2 + k * rowHeight));
            ++k;
        }
        m_rowHeight = rowHeight;
        new VIContainer(pool, listObjectId, static_cast<std::uint16_t>(width + 4),
                        static_cast<std::uint16_t>(height + 4), 0, outer);
    }

    // The list's corner on the screen at (x, y).
    void SetButtonRects(Owner* owner, std::int32_t x, std::int32_t y)
    {
        m_owner = owner;
        m_rects[0] = {x, y, x + m_width + 4, y + m_height + 4};
        m_rects[1] = {x + 2, y + 2, x + 42, y + 42};
        m_rects[2] = {x + 2, y + m_height - 38, x + 42, y + m_height + 2};
        for (int k = 0; k < m_entriesHigh; ++k)
            m_rects[FIRST_BUTTON_RECT + k] = {x + 42, y + 2 + k * m_rowHeight, x + m_width + 2,
                                              y + 2 + (k + 1) * m_rowHeight};
    }

    // --- Items ---

    int AddItem(ItemRef item, bool refresh, bool sorted, bool marked)
    {
        if (!item)
            return 0;
        const int before = m_numberOfListItems++;
        item->SetOwner(m_list, m_numberOfListItems);
        item->SetMarked(marked);
        if (marked)
            ++m_markedCount;
        int index = before;
        bool inserted = false;
        if constexpr (requires(Item& i, ItemList& l) { i.InsertSorted(l, 0); }) {
            if (!m_items.empty() && sorted) {
                index = item->InsertSorted(m_items, before);
                inserted = true;
            }
        }
        // An item without a sorted insertion of its own is appended: it
        // would otherwise be counted and never shown.
        if (!inserted)
            m_items.push_back(item);
        if (refresh)
            Refresh(true);
        return index;
    }

    // Puts the item before the item at index; the current item stays
    // current. -1 when the list is empty, the index is not an item's or
    // there is no item.
    int InsertItemAt(ItemRef item, int index)
    {
        if (m_items.empty() || !item || index < 0 || index >= m_numberOfListItems)
            return -1;
        auto at = m_items.begin();
        std::advance(at, index);
        m_items.insert(at, item);
        ++m_numberOfListItems;
        if (index <= m_currentValue)
            ++m_currentValue;
        RenumberItems();
        Refresh(true);
        return index;
    }

    void RemoveItem(ItemRef item, bool destroy)
    {
        if (m_items.empty() || !item)
            return;
        const int before = m_numberOfListItems--;
        if (before == m_entriesHigh + 1)
            m_topIndex = 0;
        m_items.remove(item);
        if (m_currentItem == item.Get())
            m_currentItem = nullptr;
        if (destroy)
            delete item.Get();
        RenumberItems();
        m_currentValue = 0;
        Refresh(true);
    }

    int RemoveMarkedItems(bool destroy)
    {
        int removed = 0;
        for (auto it = m_items.begin(); it != m_items.end();) {
            const ItemRef item = *it++;
            if (item->IsMarked()) {
                RemoveItem(item, destroy);
                ++removed;
            }
        }
        m_markedCount = 0;
        return removed;
    }

    int ClearItems(bool refresh, bool destroy)
    {
        if (m_items.empty())
            return 0;
        if (destroy)
            for (ItemRef& item : m_items)
                delete item.Get();
        m_items.clear();
        m_currentItem = nullptr;
        m_numberOfListItems = 0;
        m_topIndex = 0;
        m_currentValue = 0;
        if (refresh)
            Refresh(true);
        return 1;
    }

    // Orders the items by less, keeping the order of items it finds equal,
    // and numbers them anew; the rows are redrawn by the next Refresh.
    template <typename Less> void SortItems(Less less)
    {
        m_items.sort([&less](const ItemRef& a, const ItemRef& b) { return less(*a, *b); });
        RenumberItems();
    }

    int RenumberItems()
    {
        int position = 0;
        for (ItemRef& item : m_items)
            item->SetOwner(m_list, position++);
        if (position != m_numberOfListItems)
            m_numberOfListItems = position;
        return m_numberOfListItems;
    }

    // -1: the last item.
    ItemRef* GetItemRef(int index)
    {
        if (index == -1)
            index = m_numberOfListItems - 1;
        Item* item = ItemAt(index);
        if (item == nullptr)
            return nullptr;
        m_itemRef = ItemRef(item);
        return &m_itemRef;
    }

    Item* SelectItemRef(int index)
    {
        m_currentItem = ItemAt(index);
        return m_currentItem;
    }

    DisplayEntry* GetDisplayEntry(int index)
    {
        if (m_entriesHigh <= 0 || index < 0)
            return nullptr;
        return EntryAt(index % m_entriesHigh);
    }

    DisplayEntry* GetSelectedEntry() { return GetDisplayEntry(m_currentValue); }

    // --- Display ---

    void Refresh(bool reset)
    {
        if (m_entries.empty()) {
            UpdateScrollBar();
            return;
        }
        if (m_items.empty()) {
            for (EntryRef& entry : Rows()) {
                if (m_headerObjectId == 0xFFFF)
                    entry->SetVisible(false);
                else
                    entry->HideShow(false);
            }
            if (m_header != nullptr)
                m_header->HideShow(true);
            UpdateScrollBar();
            return;
        }
        if (m_header != nullptr)
            m_header->HideShow(true);
        if (reset)
            for (ItemRef& item : m_items)
                item->SetFlag(m_list, false);
        if (m_currentValue < m_topIndex)
            m_topIndex = m_currentValue;
        else if (m_currentValue > m_topIndex + m_entriesHigh - 1)
            m_topIndex = m_currentValue - m_entriesHigh + 1;
        if (!m_pageMode)
            m_topIndex = std::min(m_topIndex, m_numberOfListItems - m_entriesHigh + 1);
        m_topIndex = std::max(m_topIndex, 0);

        auto item = m_items.begin();
        std::advance(item, std::min<int>(m_topIndex, static_cast<int>(m_items.size())));
        int index = m_topIndex;
        for (EntryRef& entry : Rows()) {
            if (item == m_items.end()) {
                entry->SetVisible(false);
                continue;
            }
            if (!*item) {
                AssertionFailed("! (IRef(NULL) == item)", kSource, __LINE__);
                break;
            }
            entry->SetVisible(true);
            (*item)->SetFlag(m_list, true);
            (*item)->FillRow(entry.Get(), (*item)->GetData(), index == m_currentValue);
            ++item;
            ++index;
        }
        UpdateScrollBar();
    }

    std::uint32_t UpdateRow(bool selected, int index)
    {
        if (index == -1)
            index = m_currentValue;
        DisplayEntry* entry = EntryAt(index - m_topIndex);
        if (entry == nullptr) {
            AssertionFailed("entry_ref_ptr != NULL", kSource, __LINE__);
            return 0;
        }
        Item* item = ItemAt(index);
        if (item == nullptr) {
            AssertionFailed("item_ptr != NULL", kSource, __LINE__);
            return 0;
        }
        item->FillRow(entry, item->GetData(), selected);
        return 1;
    }

    std::uint32_t GetItemAtIndex(int index, bool show)
    {
        if (index == -1)
            index = m_currentValue;
        m_currentItem = ItemAt(index);
        if (m_currentItem == nullptr || m_entriesHigh <= 0)
            return 1;
        DisplayEntry* entry = EntryAt(index % m_entriesHigh);
        if (entry == nullptr)
            return 1;
        std::uint32_t result = m_currentItem->SetShown(entry, show);
        if (result == 0)
            return 0;
        DebugPrintf("GetItemAtIndex Entering re-try; possible error. return %d: index %d show %d\n",
                    static_cast<int>(result), index, show ? 1 : 0);
        for (int retry = 0; retry < kShowRetries && result != 0; ++retry) {
            TimeBaseSleep(kShowRetryMs);
            result = m_currentItem->SetShown(entry, show);
        }
        return result;
    }

    void SetCurrentValue(int index)
    {
        m_currentValue = index;
        Refresh(true);
    }

    int OnScroll(bool down)
    {
        const int n = m_numberOfListItems;
        const int rows = m_entriesHigh;
        if (n == 0)
            return m_currentValue;
        if (m_scrollBar == nullptr)
            return 0;
        if (down) {
            if (m_currentValue == n - 1)
                return m_currentValue;
            if (m_currentValue >= n) {
                AssertionFailed("CurrentValue < NumberOfListItems", kSource, __LINE__);
                return 0;
            }
            if (m_pageMode) {
                if (m_currentValue + rows >= n)
                    return m_currentValue;
                HideShownRows("OnScroll down. hiding. return %d: index %d\n");
                m_topIndex = std::min(m_topIndex + rows, n - rows);
                m_currentValue = m_topIndex;
                ShowPage("OnScroll down. return %d: show status = %d, index %d\n");
            } else {
                const int bottom = m_topIndex + rows - 1;
                if (bottom >= n || m_currentValue < bottom) {
                    UpdateRow(false, -1);
                    ++m_currentValue;
                    UpdateRow(true, -1);
                } else if (m_currentValue == bottom) {
                    GetItemAtIndex(m_topIndex, false);
                    ++m_currentValue;
                    ++m_topIndex;
                    for (int k = 0; k < rows; ++k)
                        UpdateRow(k == rows - 1, m_topIndex + k);
                } else {
                    AssertionFailed("CurrentValue <= bottom_index", kSource, __LINE__);
                    return 0;
                }
            }
        } else if (m_topIndex == 0) {
            if (m_currentValue <= 0) {
                m_currentValue = 0;
                return 0;
            }
            if (m_currentValue >= rows) {
                AssertionFailed("CurrentValue < EntriesHigh", kSource, __LINE__);
                return 0;
            }
            if (m_pageMode)
                return m_currentValue;
            UpdateRow(false, -1);
            --m_currentValue;
            UpdateRow(true, -1);
        } else if (m_pageMode) {
            if (m_currentValue <= 0) {
                m_currentValue = 0;
                return 0;
            }
            HideShownRows("OnScroll up. hiding. return %d: index %d\n");
            m_currentValue = std::max(m_currentValue - rows, 0);
            m_topIndex = std::max(m_topIndex - rows, 0);
            ShowPage("OnScroll up. return %d: show status = %d, index %d\n");
        } else if (m_currentValue == m_topIndex) {
            GetItemAtIndex(m_topIndex + rows - 1, false);
            --m_currentValue;
            --m_topIndex;
            for (int k = 0; k < rows; ++k)
                UpdateRow(k == 0, m_topIndex + k);
        } else {
            UpdateRow(false, -1);
            --m_currentValue;
            UpdateRow(true, -1);
        }
        UpdateScrollBar();
        return m_currentValue;
    }

    // 0xFFFF when there is no list object or it vetoes.
    int ScrollDown(std::uint16_t objectId)
    {
        if (m_list == nullptr || m_list->FilterScrollDown(objectId, 0xFF00) != 0)
            return 0xFFFF;
        return OnScroll(true);
    }
    int ScrollUp(std::uint16_t objectId)
    {
        if (m_list == nullptr || m_list->FilterScrollUp(objectId, 0xFF00) != 0)
            return 0xFFFF;
        return OnScroll(false);
    }

    DisplayEntry* SelectByObjectId(std::uint16_t objectId)
    {
        if (m_entries.empty() || objectId == 0xFFFF || !m_rowsSelectable)
            return nullptr;
        int k = 0;
        for (EntryRef& entry : Rows()) {
            if (entry->GetSelectableId() != -1 && static_cast<std::uint16_t>(entry->GetSelectableId()) == objectId) {
                m_currentValue = m_topIndex + k;
                return entry.Get();
            }
            ++k;
        }
        return GetSelectedEntry();
    }

    std::uint32_t OnSelect(std::uint16_t objectId)
    {
        const int current = m_currentValue;
        const int top = m_topIndex;
        std::uint32_t result = 0xFFFF;
        if (objectId != 0xFFFF && (m_list == nullptr || m_list->FilterSelect(objectId, m_topIndex) == 0)) {
            DisplayEntry* entry = SelectByObjectId(objectId);
            Item* item = ItemAt(m_currentValue);
            if (entry != nullptr && item != nullptr && entry->AcceptSelection(item) == 0) {
                item->SetActivatedObject(entry, item, objectId);
                result = 0;
            }
        }
        if (m_pageMode) {
            m_currentValue = current;
            m_topIndex = top;
        }
        if (result != 0xFFFF)
            Refresh(false);
        return result;
    }

    std::uint32_t OnButton(std::uint16_t objectId)
    {
        if (objectId == m_upButtonId) {
            ScrollUp(objectId);
            return 1;
        }
        if (objectId == m_downButtonId) {
            ScrollDown(objectId);
            return 1;
        }
        return OnSelect(objectId) != 0 ? 1 : 0;
    }

    // --- State ---

    int NumberOfListItems() const { return m_numberOfListItems; }
    int CurrentValue() const { return m_currentValue; }
    int TopIndex() const { return m_topIndex; }
    int EntriesHigh() const { return m_entriesHigh; }
    int MarkedCount() const { return m_markedCount; }
    Item* CurrentItem() const { return m_currentItem; }
    List* GetList() const { return m_list; }
    Owner* GetOwner() const { return m_owner; }
    VIScrollBar* GetScrollBar() const { return m_scrollBar; }
    VIContainer* GetHeader() const { return m_header; }
    Button* GetUpButton() const { return m_upButton; }
    Button* GetDownButton() const { return m_downButton; }
    std::int16_t GetLastRowObjectId() const { return m_lastRowObjectId; }
    const VIListerRect& GetRect(int index) const { return m_rects[static_cast<std::size_t>(index)]; }
    const ItemList& Items() const { return m_items; }

private:
    static VIObjectRef Ref(std::uint16_t id, std::int32_t x, std::int32_t y)
    {
        return VIObjectRef(static_cast<std::int16_t>(id), static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    }

    // The entries that are rows.
    struct RowRange {
        EntryList& entries;
        int count;
        auto begin() { return entries.begin(); }
        auto end()
        {
            auto it = entries.begin();
            std::advance(it, std::min<int>(count, static_cast<int>(entries.size())));
            return it;
        }
    };
    RowRange Rows() { return RowRange{m_entries, m_entriesHigh}; }

    Item* ItemAt(int index)
    {
        if (index < 0 || index >= static_cast<int>(m_items.size()))
            return nullptr;
        auto it = m_items.begin();
        std::advance(it, index);
        return it->Get();
    }

    DisplayEntry* EntryAt(int row)
    {
        if (row < 0 || row >= m_entriesHigh || row >= static_cast<int>(m_entries.size()))
            return nullptr;
        auto it = m_entries.begin();
        std::advance(it, row);
        return it->Get();
    }

    void HideShownRows(const char* format)
    {
        for (int i = 0; i < m_entriesHigh; ++i)
            if (const std::uint32_t result = GetItemAtIndex(m_topIndex + i, false); result != 0)
                DebugPrintf(format, static_cast<int>(result), m_topIndex + i);
    }

    void ShowPage(const char* format)
    {
        for (int i = 0; i < m_entriesHigh; ++i) {
            const int index = m_topIndex + i;
            if (const std::uint32_t result = GetItemAtIndex(index, true); result != 0)
                DebugPrintf(format, static_cast<int>(result), index < m_numberOfListItems ? 1 : 0, index);
            if (index < m_numberOfListItems)
                UpdateRow(i == 0, index);
        }
    }

    void UpdateScrollBar()
    {
        if (m_scrollBar != nullptr) {
            m_scrollBar->SetFirstVisibleRow(m_topIndex);
            m_scrollBar->SetScrollPosition(m_currentValue, m_numberOfListItems);
        }
    }

    EntryList m_entries;
    DisplayEntry* m_currentEntry = nullptr;
    ItemList m_items;
    Item* m_currentItem = nullptr;
    Button* m_downButton = nullptr;
    Button* m_upButton = nullptr;
    List* m_list = nullptr;
    Owner* m_owner = nullptr;
    VIObjectPool* m_pool = nullptr;
    VIScrollBar* m_scrollBar = nullptr;
    VIContainer* m_header = nullptr;
    VIContainer* m_background = nullptr;
    std::uint16_t m_scrollBarMode = 1;
    bool m_pageMode = false;
    ItemRef m_itemRef;
    int m_numberOfListItems = 0;
    int m_markedCount = 0;
    int m_currentValue = 0;
    std::int8_t m_entriesHigh = 0;
    std::uint32_t m_trackLength = 0;
    int m_topIndex = 0;
    std::uint16_t m_headerObjectId = 0xFFFF;
    std::int16_t m_lastRowObjectId = -1;
    std::uint16_t m_upButtonId = 0xFFFF;
    std::uint16_t m_downButtonId = 0xFFFF;
    bool m_rowsSelectable = false;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_rowHeight = 0;
    std::array<VIListerRect, LAST_BUTTON_RECT + 1> m_rects{};
};
