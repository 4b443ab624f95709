#include "CormiraKX3UIApp/PageStandIns/KXEnterLatitudeLongitude.hpp"

KXEnterLatitudeLongitude::KXEnterLatitudeLongitude(UIHandlerRouter* router, std::uint16_t dataMaskId,
                                                   const std::string& name)
    : UIPopupPage(router, dataMaskId, name, 1143, 1141, 0xFFFF)
{
}

void KXEnterLatitudeLongitude::SetPoint(double latitude, double longitude)
{
    m_latitude = latitude;
    m_longitude = longitude;
}
