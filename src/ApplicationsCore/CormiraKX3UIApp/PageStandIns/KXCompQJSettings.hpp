#pragma once

#include <cstdint>

#include "UISupport/UIWizardPage.hpp"

// Stands in for the compatible steering unit's settings page; it counts the
// steering state updates it is asked for.
class KXCompQJSettings : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 5801;

    explicit KXCompQJSettings(UIHandlerRouter* router);

    void UpdateSteeringState() { ++m_steeringStateUpdates; }
    std::uint32_t GetSteeringStateUpdates() const { return m_steeringStateUpdates; }

private:
    std::uint32_t m_steeringStateUpdates = 0;
};
