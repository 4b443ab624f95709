#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIPage.hpp"

// A page of the left region 129 (help texts, side panels): shown and hidden
// by events 118 and 119, never 110 or 111. Showing puts its mask into the
// region; it is no active mask and leaves the help region alone.
class UILeftRegionPage : public UIPage {
public:
    static constexpr std::uint8_t kRegion = 129;

    UILeftRegionPage(UIHandlerRouter* router, std::uint16_t dataMaskId, const std::string& name,
                     std::uint16_t closeButton);
    ~UILeftRegionPage() override;

    void ShowPage() override;
    void UpdateHelpRegion() override {}
    virtual void CloseEvent();

private:
    void OnCloseButton(UIButtonActivationEvent* event);

    std::uint32_t m_closeDelegate = UIHandlerKey::kNoHandle;
};
