#include "UISupport/UITextualField.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "UISupport/UIManager.hpp"

bool UITextualField::GetValue(std::string& text) const
{
    text = m_value;
    return true;
}

bool UITextualField::SetValue(const std::string& text)
{
    if (text == m_value)
        return true;
    if (text.size() <= kMaxLength) {
        m_value = text;
    } else {
        // The stored text is the cut one, so setting the long text again
        // differs from it and is logged and sent again.
        DebugHistoryLog(DisplayServicesHistory(), "UITextualField::SetValue : String is too long.\n");
        m_value = text.substr(0, kMaxLength);
    }
    UIManager::ChangeStringValue(GetObjectId(), m_value);
    return true;
}
