#include "UISupport/UITextFieldTranslator.hpp"

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"

UITextFieldTranslator::UITextFieldTranslator(UIHandlerRouter& router)
    : m_router(router),
      m_pageEventDelegate(router.AddPageEventHandler(this, &UITextFieldTranslator::OnSettingsChanged,
                                                     UI_PAGE_SETTINGS_CHANGED, UI_ANY_ID))
{
}

UITextFieldTranslator::~UITextFieldTranslator() { m_router.RemoveHandler(m_pageEventDelegate); }

void UITextFieldTranslator::OnSettingsChanged(UIPageEvent*) { RequestTranslations(); }
