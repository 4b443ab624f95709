#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIAppField.hpp"

class UIButtonActivationEvent;
class UIHandlerRouter;

// A button or soft key that shows a page when the operator releases it.
class UINavButton : public UIAppField {
public:
    // dataMaskId -1: whatever mask is shown; otherwise the button reacts
    // only while that mask is.
    UINavButton(UIHandlerRouter& router, std::uint16_t buttonId, const std::string& pageName, int dataMaskId);
    UINavButton(UIHandlerRouter& router, std::uint16_t buttonId, std::uint16_t pageHandle, int dataMaskId);
    ~UINavButton() override;
    UINavButton(const UINavButton&) = delete;
    UINavButton& operator=(const UINavButton&) = delete;

    void OnButton(UIButtonActivationEvent* event);

private:
    UIHandlerRouter& m_router;
    std::uint32_t m_buttonDelegate;
    std::string m_pageName;
    std::uint16_t m_pageHandle;
    std::uint16_t m_dataMask;
};
