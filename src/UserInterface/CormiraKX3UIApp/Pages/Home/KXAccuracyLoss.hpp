#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "UISupport/UIGenericPopupPage.hpp"

class UIButtonActivationEvent;
class UIHandlerRouter;

// The positioning accuracy needed for coverage mapping, for guidance or for
// both is lost: the popup says which and offers the way out that fits, the
// field quick change, the guidance quick change or clearing the field's
// coverage map. Cancel only closes it.
class KXAccuracyLoss : public UIGenericPopupPage {
public:
    static constexpr std::uint16_t kClearFieldMapButton = 6768;
    static constexpr std::uint16_t kFieldQuickChangeButton = 6782;
    static constexpr std::uint16_t kGuidanceQuickChangeButton = 6777;

    // A second button of 0xFFFF is none.
    KXAccuracyLoss(UIHandlerRouter* router, const std::string& name, std::uint16_t title, std::uint16_t text,
                   std::uint16_t firstButton, std::uint16_t secondButton);
    ~KXAccuracyLoss() override;

private:
    void OnButton(UIButtonActivationEvent* event);

    std::array<std::uint32_t, 3> m_handles;
};
