#include "UISupport/UIStringField.hpp"

#include "UISupport/UIManager.hpp"
#include "UISupport/UIObjectRecord.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"

bool UIStringField::GetValue(std::string& text) const
{
    return m_variable == 0xFFFF && UITextualField::GetValue(text);
}

bool UIStringField::SetValue(const std::string& text)
{
    return m_variable == 0xFFFF && UITextualField::SetValue(text);
}

bool UIStringField::ClearValue()
{
    if (m_variable == 0xFFFF)
        return SetValue(std::string());
    SetVariableReference(kEmptyVariable);
    return true;
}

void UIStringField::SetVariableReference(std::uint16_t variableId)
{
    if (m_variableSent && variableId == m_variable)
        return;
    m_variableSent = true;
    m_variable = variableId;
    UIManager::ChangeOutputStringVariableReference(UIManager::OutputString{GetObjectId()},
                                                   UIManager::StringVariable{variableId});
}

void UIStringField::GetObjectRecord(std::uint16_t objectId, const std::uint8_t*& record, std::uint32_t& size)
{
    using Look = UIRunTimeTextLook;
    static std::vector<std::uint8_t> s_record = vtpoolwriter::OutputString(0)
                                                    .Size(Look::kWidth, Look::kHeight)
                                                    .Background(Look::kBackground)
                                                    .Font(Look::kFont)
                                                    .Text(std::string(Look::kLength, ' '));
    UIPatchObjectRecord(s_record, objectId, record, size);
}
