#pragma once

#include <cstdint>

#include "UISupport/UIPopupPage.hpp"

// Stands in for the popup on which the operator types a track's heading.
class KXEnterHeading : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = 2259;

    explicit KXEnterHeading(UIHandlerRouter* router);

    double GetHeading() const { return m_heading; }
    void SetHeading(double heading) { m_heading = heading; }

private:
    double m_heading = 0.0;
};
