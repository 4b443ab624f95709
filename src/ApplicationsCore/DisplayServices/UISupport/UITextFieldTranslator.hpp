#pragma once

#include <cstdint>

class UIHandlerRouter;
class UIPageEvent;

// Asks the terminal again for the texts a page translates or caches each
// time the language or the unit system changed.
class UITextFieldTranslator {
public:
    explicit UITextFieldTranslator(UIHandlerRouter& router);
    virtual ~UITextFieldTranslator();
    UITextFieldTranslator(const UITextFieldTranslator&) = delete;
    UITextFieldTranslator& operator=(const UITextFieldTranslator&) = delete;

    virtual void RequestTranslations() = 0;

private:
    void OnSettingsChanged(UIPageEvent* event);

    UIHandlerRouter& m_router;
    std::uint32_t m_pageEventDelegate;
};
