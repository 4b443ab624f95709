#include "CormiraKX3UIApp/PageStandIns/KXShiftTrack.hpp"

KXShiftTrack::KXShiftTrack(UIHandlerRouter* router) : UIPopupPage(router, kDataMask, "KXShiftTrack", 1143, 1141, 0xFFFF) {}

void KXShiftTrack::SetValues(std::int32_t mode, std::int32_t state, double small, double large)
{
    m_mode = mode;
    m_state = state;
    m_small = small;
    m_large = large;
}
