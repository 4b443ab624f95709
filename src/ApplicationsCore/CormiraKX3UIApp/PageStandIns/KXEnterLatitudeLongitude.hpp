#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIPopupPage.hpp"

// Stands in for the popups on which the operator types a point: A, B or a
// circle's centre, each its own mask. It keeps the coordinates last
// accepted (decimal degrees).
class KXEnterLatitudeLongitude : public UIPopupPage {
public:
    KXEnterLatitudeLongitude(UIHandlerRouter* router, std::uint16_t dataMaskId, const std::string& name);

    double GetLatitude() const { return m_latitude; }
    double GetLongitude() const { return m_longitude; }
    void SetPoint(double latitude, double longitude);

private:
    double m_latitude = 0.0;
    double m_longitude = 0.0;
};
