#include "CormiraKX3UIApp/PageStandIns/KXAccuracyLoss.hpp"

#include "DisplayServices/CormiraKX3Pool.hpp"

namespace pool = kx3::cormira;

KXAccuracyLoss::KXAccuracyLoss(UIHandlerRouter* router, const std::string& name, std::uint16_t title,
                               std::uint16_t text, std::uint16_t icon, std::uint16_t secondIcon)
    : UIGenericPopupPage(router, name, title, text, pool::OkButton, 0xFFFF, 0xFFFF), m_icon(icon),
      m_secondIcon(secondIcon)
{
}
