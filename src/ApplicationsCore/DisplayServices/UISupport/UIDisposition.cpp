#include "UISupport/UIDisposition.hpp"

#include "UISupport/UIManager.hpp"

void UIDisposition::Apply() const
{
    for (const UIObjectAction& a : m_actions) {
        switch (a.kind) {
        case UIObjectActionKind::Enable:
        case UIObjectActionKind::Disable:
            UIManager::EnableDisableObject(a.objectId, a.kind == UIObjectActionKind::Enable);
            break;
        case UIObjectActionKind::Show:
        case UIObjectActionKind::Hide:
            UIManager::ShowHideObject(a.objectId, a.kind == UIObjectActionKind::Show);
            break;
        case UIObjectActionKind::NumericValue:
            UIManager::ChangeNumericValueShort(a.objectId, a.value);
            break;
        case UIObjectActionKind::SoftKeyMask:
            UIManager::ChangeSoftKeyMask(UIManager::DataMask{a.objectId}, UIManager::SoftKeyMask{a.value});
            break;
        case UIObjectActionKind::VariableReference:
            UIManager::ChangeVariableReference(UIManager::OutputString{a.objectId}, UIManager::StringVariable{a.value});
            break;
        case UIObjectActionKind::ListItem:
            UIManager::ChangeListItem(UIManager::InputList{a.objectId}, a.value,
                                      static_cast<std::uint8_t>(a.listIndex));
            break;
        }
    }
}
