#include "CormiraKX3UIApp/PageStandIns/KXCurveTrackSettings2.hpp"

KXCurveTrackSettings2::KXCurveTrackSettings2(UIHandlerRouter* router) : UIWizardPage(router, kDataMask, "KXGuidanceCurveTrackSettings2", {}) {}

void KXCurveTrackSettings2::SetValues(bool repeatMode, std::uint32_t recordingModeRow)
{
    m_repeatMode = repeatMode;
    m_recordingModeRow = recordingModeRow;
}
