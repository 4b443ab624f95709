#pragma once

#include <cstdint>
#include <vector>

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UIScrollBar.hpp"

// A list of any length shown through a page's fixed display rows, with a
// current item, paging by buttons or by the list container's own scroll
// requests, and a scroll bar. The selection moves and the view follows it.
//
// ListItem: default-constructible and copyable. DisplayItem: copyable, with
// ShowItem(const ListItem&) and SetSelected(bool). Rows are held by value,
// so a row that registers delegates must register its own in its copy.
template <class ListItem, class DisplayItem>
class UIListView {
public:
    static constexpr std::uint16_t kNoObject = 0xFFFF;
    // The container's scroll request and its directions.
    static constexpr std::uint32_t kScrollRequest = 211;
    static constexpr std::uint32_t kScrollForward = 0;
    static constexpr std::uint32_t kScrollBack = 1;

    UIListView(UIHandlerRouter* router, std::uint16_t containerId, std::uint16_t backButtonId,
               std::uint16_t forwardButtonId, std::uint16_t scrollTrackId, int trackLength, std::uint16_t thumbId,
               bool pageMode)
        : m_router(router),
          m_containerId(containerId),
          m_backButtonId(backButtonId),
          m_forwardButtonId(forwardButtonId),
          m_scrollBar(scrollTrackId, trackLength, thumbId, false),
          m_pageMode(pageMode)
    {
        if (m_containerId != kNoObject) {
            // The container then reports its scroll requests instead of
            // scrolling by itself.
            UIManager::SetContainerFlag(UIManager::Container{m_containerId}, true);
            m_containerHandle = m_router->AddHandler(this, &UIListView::OnContainerEvent, m_containerId, UI_ANY_ID);
        }
        m_forwardHandle = m_router->AddHandler(this, &UIListView::OnPageForward, m_forwardButtonId, UI_ANY_ID);
        m_backHandle = m_router->AddHandler(this, &UIListView::OnPageBack, m_backButtonId, UI_ANY_ID);
    }
    virtual ~UIListView()
    {
        for (std::uint32_t handle : {m_containerHandle, m_forwardHandle, m_backHandle})
            m_router->RemoveHandler(handle);
    }
    UIListView(const UIListView&) = delete;
    UIListView& operator=(const UIListView&) = delete;

    virtual void OnContainerEvent(UIContainerEvent* event)
    {
        if (event->GetAttributeId() != kScrollRequest)
            return;
        int step = 0;
        if (event->GetValue() == kScrollForward) {
            step = PageStep();
            UIManager::SelectInputObject(m_forwardButtonId);
        } else if (event->GetValue() == kScrollBack) {
            step = -PageStep();
            UIManager::SelectInputObject(m_backButtonId);
        }
        SelectItem(m_selected + step);
    }
    virtual void OnPageForward(UIButtonActivationEvent* event)
    {
        if (event->GetKeyActivationCode() == 0)
            SelectItem(m_selected + PageStep());
    }
    virtual void OnPageBack(UIButtonActivationEvent* event)
    {
        if (event->GetKeyActivationCode() == 0)
            SelectItem(m_selected - PageStep());
    }

    // The owner redraws (Refresh) once it has changed the items.
    void AddItem(const ListItem& item) { m_items.push_back(item); }
    void AddDisplayItem(const DisplayItem& row) { m_rows.push_back(row); }
    void ClearItems() { m_items.clear(); }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    int GetDisplayItemCount() const { return static_cast<int>(m_rows.size()); }
    ListItem GetItem(int index) const { return InList(index) ? m_items[Index(index)] : ListItem(); }
    void SetItem(int index, const ListItem& item)
    {
        if (InList(index))
            m_items[Index(index)] = item;
    }
    int GetSelectedIndex() const { return m_selected; }
    int GetFirstVisible() const { return m_firstVisible; }

    // Redraws every row; with the flag also the scroll bar and the mark of
    // the selection.
    void Refresh(bool updateScrollBar)
    {
        for (int row = 0; row < GetDisplayItemCount(); ++row)
            UpdateRow(row);
        if (!updateScrollBar)
            return;
        m_scrollBar.Update(m_selected, GetItemCount(), GetDisplayItemCount());
        MarkSelection(true);
    }

    void SelectItem(int index)
    {
        if (index >= GetItemCount())
            index = GetItemCount() - 1;
        MarkSelection(false);
        m_selected = index < 0 ? 0 : index;
        KeepSelectionVisible();
        MarkSelection(true);
    }

private:
    bool InList(int index) const { return index >= 0 && index < GetItemCount(); }
    static std::size_t Index(int index) { return static_cast<std::size_t>(index); }
    int PageStep() const { return m_pageMode ? GetDisplayItemCount() - 1 : 1; }

    // A row with no item keeps what it showed.
    void UpdateRow(int row)
    {
        if (row < 0 || row >= GetDisplayItemCount() || !InList(m_firstVisible + row))
            return;
        m_rows[Index(row)].ShowItem(m_items[Index(m_firstVisible + row)]);
    }
    void MarkSelection(bool on)
    {
        const int row = m_selected - m_firstVisible;
        if (row >= 0 && row < GetDisplayItemCount())
            m_rows[Index(row)].SetSelected(on);
    }
    void KeepSelectionVisible()
    {
        m_scrollBar.Update(m_selected, GetItemCount(), GetDisplayItemCount());
        const int rows = GetDisplayItemCount();
        if (m_selected < m_firstVisible)
            m_firstVisible = m_selected;
        else if (m_selected > m_firstVisible + rows - 1)
            m_firstVisible = m_selected - rows + 1;
        else
            return;
        Refresh(false);
    }

    UIHandlerRouter* m_router;
    std::uint16_t m_containerId;
    std::uint16_t m_backButtonId;
    std::uint16_t m_forwardButtonId;
    std::vector<ListItem> m_items;
    std::vector<DisplayItem> m_rows;
    int m_firstVisible = 0;
    int m_selected = 0;
    UIScrollBar m_scrollBar;
    bool m_pageMode;
    std::uint32_t m_containerHandle = UIHandlerKey::kNoHandle;
    std::uint32_t m_forwardHandle = UIHandlerKey::kNoHandle;
    std::uint32_t m_backHandle = UIHandlerKey::kNoHandle;
};
