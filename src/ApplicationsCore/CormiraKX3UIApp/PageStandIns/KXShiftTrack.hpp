#pragma once

#include <cstdint>

#include "UISupport/UIPopupPage.hpp"

// Stands in for the track shift popup: its mode, its shift state and the
// small and large shift distances (mm).
class KXShiftTrack : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = 2505;

    explicit KXShiftTrack(UIHandlerRouter* router);

    std::int32_t GetMode() const { return m_mode; }
    std::int32_t GetShiftState() const { return m_state; }
    double GetSmallStep() const { return m_small; }
    double GetLargeStep() const { return m_large; }
    void SetValues(std::int32_t mode, std::int32_t state, double small, double large);

private:
    std::int32_t m_mode = 0;
    std::int32_t m_state = 0;
    double m_small = 0.0;
    double m_large = 0.0;
};
