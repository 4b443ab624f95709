#include "UISupport/UICheckGroup.hpp"

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"

UICheckGroup::UICheckGroup(UIHandlerRouter& router) : m_router(router) {}

UICheckGroup::UICheckGroup(UIHandlerRouter& router, std::uint16_t id0, std::uint16_t id1, std::uint16_t id2,
                           std::uint16_t id3, std::uint16_t id4, std::uint16_t id5, std::uint16_t id6,
                           std::uint16_t id7, std::uint16_t id8, std::uint16_t id9)
    : m_router(router)
{
    for (std::uint16_t id : {id0, id1, id2, id3, id4, id5, id6, id7, id8, id9}) {
        if (id == 0xFFFF)
            break;
        AddMember(id);
    }
}

UICheckGroup::~UICheckGroup()
{
    for (auto& [id, member] : m_members)
        m_router.RemoveHandler(member.delegate);
}

void UICheckGroup::OnSelectionChanged(int) {}

void UICheckGroup::AddMember(std::uint16_t objectId)
{
    if (m_members.count(objectId) != 0)
        return;
    // The member's own delegate is registered first, so it has stored the
    // operator's state when the group's runs.
    auto field = std::make_unique<UICheckField>(m_router, objectId);
    const std::uint32_t delegate = m_router.AddHandler(this, &UICheckGroup::OnMemberChange, objectId, UI_ANY_ID);
    const int index = static_cast<int>(m_members.size());
    m_members.emplace(objectId, Member{index, std::move(field), delegate});
}

void UICheckGroup::SelectValue(int index)
{
    for (auto& [id, member] : m_members) {
        if (member.index != index)
            continue;
        SetMemberChecked(m_selectedObject, false);
        member.field->SetChecked(true);
        m_selectedIndex = index;
        m_selectedObject = id;
        return;
    }
}

void UICheckGroup::ClearSelection()
{
    for (auto& [id, member] : m_members)
        member.field->SetChecked(false);
    m_selectedIndex = -1;
    m_selectedObject = 0xFFFF;
}

int UICheckGroup::SetMemberChecked(std::uint16_t objectId, bool checked)
{
    auto it = m_members.find(objectId);
    if (it == m_members.end())
        return 1;
    it->second.field->SetChecked(checked);
    return 0;
}

void UICheckGroup::OnMemberChange(UINumberChangeEvent* event)
{
    const std::uint16_t touched = event->GetObjectId();
    SetMemberChecked(m_selectedObject, false);
    if (event->GetValue() == 0)
        SetMemberChecked(touched, true);
    auto it = m_members.find(touched);
    if (it != m_members.end()) {
        m_selectedIndex = it->second.index;
        m_selectedObject = touched;
    } else {
        ClearSelection();
    }
    OnSelectionChanged(m_selectedIndex);
}
