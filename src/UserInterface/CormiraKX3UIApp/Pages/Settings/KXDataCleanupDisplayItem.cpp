#include "CormiraKX3UIApp/Pages/Settings/KXDataCleanupDisplayItem.hpp"

#include "CormiraKX3UIApp/Pages/Settings/KXDataCleanup.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

KXDataCleanupDisplayItem::KXDataCleanupDisplayItem(UIHandlerRouter& router, ChangeCallback callback,
                                                   KXDataCleanup* owner, std::uint16_t row, std::uint16_t nameField,
                                                   std::uint16_t checkField)
    : m_callback(callback), m_owner(owner), m_name(nameField), m_check(router, checkField), m_row(row)
{
    Register();
}

KXDataCleanupDisplayItem::KXDataCleanupDisplayItem(const KXDataCleanupDisplayItem& other)
    : m_callback(other.m_callback),
      m_owner(other.m_owner),
      m_name(other.m_name),
      m_check(other.m_check),
      m_row(other.m_row),
      m_showsItem(other.m_showsItem),
      m_shownIndex(other.m_shownIndex)
{
    Register();
}

KXDataCleanupDisplayItem& KXDataCleanupDisplayItem::operator=(const KXDataCleanupDisplayItem& other)
{
    if (this == &other)
        return *this;
    m_check.GetRouter()->RemoveHandler(m_handle);
    m_handle = UIHandlerKey::kNoHandle;
    m_callback = other.m_callback;
    m_owner = other.m_owner;
    m_name = other.m_name;
    m_check = other.m_check;
    m_row = other.m_row;
    m_showsItem = other.m_showsItem;
    m_shownIndex = other.m_shownIndex;
    Register();
    return *this;
}

KXDataCleanupDisplayItem::~KXDataCleanupDisplayItem()
{
    if (m_check.GetRouter() != nullptr)
        m_check.GetRouter()->RemoveHandler(m_handle);
}

void KXDataCleanupDisplayItem::Register()
{
    if (m_check.GetRouter() != nullptr)
        m_handle = m_check.GetRouter()->AddHandler(this, &KXDataCleanupDisplayItem::OnCheckChange,
                                                   m_check.GetObjectId(), UI_ANY_ID);
}

void KXDataCleanupDisplayItem::ShowItem(const KXDataCleanupListItem& item)
{
    m_name.SetValue(item.name);
    m_check.SetChecked(item.selected != 0);
    m_check.SetEnabled(item.selectable != 0);
    m_showsItem = true;
    m_shownIndex = item.index;
    UIManager::ShowHideObject(m_row, item.visible != 0);
}

void KXDataCleanupDisplayItem::SetSelected(bool selected)
{
    if (selected)
        UIManager::SelectInputObject(m_check.GetObjectId());
}

void KXDataCleanupDisplayItem::OnCheckChange(UINumberChangeEvent* event)
{
    if (!m_showsItem || m_owner == nullptr || event->GetObjectId() != m_check.GetObjectId())
        return;
    m_owner->SetItemSelected(m_shownIndex, event->GetValue() != 0);
    if (m_callback != nullptr)
        (m_owner->*m_callback)();
}
