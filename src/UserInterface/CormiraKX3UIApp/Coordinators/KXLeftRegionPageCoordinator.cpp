#include "CormiraKX3UIApp/Coordinators/KXLeftRegionPageCoordinator.hpp"

#include <cstdint>

#include "DisplayServices/CormiraKX3Pool.hpp"

namespace {

struct HelpPage {
    const char* name;
    std::uint16_t text;
};
constexpr HelpPage kHelpPages[] = {
    {"KXBoundaryOffsetsHelp", 4881},
    {"KXBackupHelp", 5869},
    {"KXDataManagementHelp", 5867},
    {"KXImportHelp", 5870},
    {"KXFieldDisabledHelp", 5860},
    {"KXFieldHelp", 4003},
    {"KXGPSOffsetsHelp", 4010},
    {"KXCormiraMainHelp", 4001},
    {"KXGuidanceTrackSelectionHelp", 4019},
    {"KXImplementOffsetsHelp", 4014},
    {"KXImplementSelectionHelp", 4011},
    {"KXImplementWidthHelp", 4012},
    {"KXLightbarOrientationHelp", 4018},
    {"KXMachineHelp", 4008},
    {"KXMachineOffsetsHelp", 4009},
    {"KXModeSetupHelp", 7189},
    {"KXPageDisabledHelmsureHelp", 6486},
    {"KXPageDisabledRecordingAndHelmsureHelp", 5861},
    {"KXRecordingSourceHelp", 4015},
    {"KXSwathControlHelp", 4016},
    {"KXSwathControlSettingsHelp", 4017},
};

struct LeftPopup {
    const char* name;
    std::uint16_t title;
    std::uint16_t text;
};
constexpr LeftPopup kPopups[] = {
    {"LeftAdaptiveCurveRecordingDisabledPopup", 5712, 6192},
    {"LeftBoundaryRefusedHoldPopup", 8731, 8733},
    {"LeftBoundaryRefusedReversePopup", 8731, 8732},
    {"LeftNotAvailableWithNoGPS", 5876, 5877},
    {"LeftRecordingDisabledPopup", 5780, 6193},
    {"LeftShiftTrackDisabledForLargeWithQJPopup", 5650, 6191},
    {"LeftShiftTrackDisabledForModePopup", 5650, 6120},
    {"LeftShiftTrackDisabledForOffPopup", 5650, 6190},
};

}  // namespace

KXLeftRegionPageCoordinator::KXLeftRegionPageCoordinator(UIHandlerRouter* router)
{
    for (const HelpPage& page : kHelpPages)
        m_helpPages.push_back(std::make_unique<UIGenericHelpPage>(router, page.name, page.text));
    for (const LeftPopup& popup : kPopups)
        m_popups.push_back(std::make_unique<UIGenericLeftRegionPopupPage>(router, popup.name, popup.title, popup.text,
                                                                          kx3::cormira::LeftRegionCloseButton));
}

// The pages go in the reverse order of their construction.
KXLeftRegionPageCoordinator::~KXLeftRegionPageCoordinator()
{
    while (!m_popups.empty())
        m_popups.pop_back();
    while (!m_helpPages.empty())
        m_helpPages.pop_back();
}
