#include "CormiraKX3UIApp/PageStandIns/KXGuidanceTrackSelection.hpp"

KXGuidanceTrackSelection::KXGuidanceTrackSelection(UIHandlerRouter* router) : UIWizardPage(router, kDataMask, "KXGuidanceTrackSelection", {}) {}

void KXGuidanceTrackSelection::SetSelection(std::int32_t modeRow, const BDC_NameIDPair& track, std::int32_t index)
{
    m_modeRow = modeRow;
    m_selected = track;
    m_selectedIndex = index;
}
