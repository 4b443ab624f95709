#include "UISupport/UIRefusalRetry.hpp"

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIManager.hpp"

bool UIRefusalRetry::Answer(std::uint16_t& counter, std::uint8_t errorCode, bool retryable)
{
    if (errorCode == 0) {
        counter = 0;
        return false;
    }
    if (!retryable || counter >= kMaxRetries)
        return false;
    ++counter;
    return true;
}

void UIRefusalRetry::OnValueResponse(std::uint16_t objectId, const UINumberChangeResponseEvent& response,
                                     bool byteValue)
{
    if (!Answer(m_valueRetries, response.GetErrorCodes(), true))
        return;
    UIManager::SendEscape();
    if (byteValue)
        UIManager::ChangeInputListValue(objectId, response.GetValueAsByte());
    else
        UIManager::ChangeNumericValue(objectId, response.GetValue());
}

void UIRefusalRetry::OnEnableDisableResponse(std::uint16_t objectId, const UIEnableDisableResponseEvent& response)
{
    if (!Answer(m_disableRetries, response.GetErrorCodes(), response.IsDisabled()))
        return;
    UIManager::SendEscape();
    UIManager::EnableDisableObject(objectId, false);
}
