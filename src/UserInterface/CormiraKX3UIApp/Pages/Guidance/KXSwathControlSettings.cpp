#include "CormiraKX3UIApp/Pages/Guidance/KXSwathControlSettings.hpp"

#include "CormiraKX3UIApp/Coordinators/KXSwathControlCoordinator.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr const char* kPageName = "KXSwathControlSettings";
constexpr const char* kHelp1Name = "KXSwathControlSettingsHelp1";
constexpr const char* kHelp2Name = "KXSwathControlSettingsHelp2";
constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kNextKey = 4025;
constexpr std::uint16_t kPreviousKey = 4024;

constexpr float kShortestLookAhead = 0.3f;
constexpr float kLongestLookAhead = 15.0f;

// The pictures of an overlap of 0 %, 10 %, ... 100 %.
constexpr std::uint16_t kBoundaryPictures[] = {3036, 3037, 3038, 3039, 3040, 3041, 3042, 3043, 3044, 3045, 3035};
constexpr std::uint16_t kCoveragePictures[] = {3046, 3047, 3048, 3049, 3050, 3051, 3052, 3053, 3054, 3055, 3077};

template <std::size_t N>
void AddPictures(UIIntegerDisposition& disposition, std::uint16_t pointer, const std::uint16_t (&pictures)[N])
{
    for (std::size_t v = 0; v < N; ++v)
        disposition.AddNumericValue(std::int32_t(v), pointer, pictures[v]);
}

}  // namespace

KXSwathControlSettings::KXSwathControlSettings(UIHandlerRouter* router, KXSwathControlCoordinator& coordinator)
    : UIPage(router, kDataMask, kPageName, ""),
      m_coordinator(coordinator),
      m_turnOn(*router, kTurnOnInput, kShortestLookAhead, kLongestLookAhead, 1),
      m_turnOff(*router, kTurnOffInput, kShortestLookAhead, kLongestLookAhead, 1),
      m_exterior(*router, kExteriorInput, 0, 100, 0),
      m_interior(*router, kInteriorInput, 0, 100, 0),
      m_coverage(*router, kCoverageInput, 0, 100, 0),
      m_help(*router, kHelpButton, kHelp1Name, kDataMask),
      m_delegates{router->AddHandler(this, &KXSwathControlSettings::OnLookAheadChange, kTurnOnInput, UI_ANY_ID),
                  router->AddHandler(this, &KXSwathControlSettings::OnLookAheadChange, kTurnOffInput, UI_ANY_ID),
                  router->AddHandler(this, &KXSwathControlSettings::OnExteriorChange, kExteriorInput, UI_ANY_ID),
                  router->AddHandler(this, &KXSwathControlSettings::OnInteriorChange, kInteriorInput, UI_ANY_ID),
                  router->AddHandler(this, &KXSwathControlSettings::OnCoverageChange, kCoverageInput, UI_ANY_ID),
                  UIHandlerKey::kNoHandle}
{
    AddPictures(m_exteriorPicture, kExteriorPicture, kBoundaryPictures);
    AddPictures(m_interiorPicture, kInteriorPicture, kBoundaryPictures);
    AddPictures(m_coveragePicture, kCoveragePicture, kCoveragePictures);
    UIManager::ShowHideObject(kHelpButtonFrame, true);
}

KXSwathControlSettings::~KXSwathControlSettings()
{
    for (std::uint32_t handle : m_delegates)
        if (handle != UIHandlerKey::kNoHandle)
            GetRouter()->RemoveHandler(handle);
}

void KXSwathControlSettings::ShowPage()
{
    m_turnOn.SetValue(m_coordinator.GetTurnOnLookAheadTime());
    m_turnOff.SetValue(m_coordinator.GetTurnOffLookAheadTime());
    m_exterior.SetValue(m_coordinator.GetExteriorBoundaryOverlap());
    m_interior.SetValue(m_coordinator.GetInteriorBoundaryOverlap());
    m_coverage.SetValue(m_coordinator.GetCoverageOverlap());
    UpdatePictures();
    UIPage::ShowPage();
}

std::uint32_t KXSwathControlSettings::Percent(const UISimpleNumberInputField& input)
{
    const int value = input.GetValue();
    return value >= 0 && value < 256 ? std::uint32_t(value) : 0;
}

void KXSwathControlSettings::UpdatePictures()
{
    // To the nearest tenth: 44 % shows the 40 % picture, 45 % the 50 % one.
    m_exteriorPicture.SetValue(std::int32_t((GetExteriorOverlap() + 5) / 10));
    m_interiorPicture.SetValue(std::int32_t((GetInteriorOverlap() + 5) / 10));
    m_coveragePicture.SetValue(std::int32_t((GetCoverageOverlap() + 5) / 10));
}

void KXSwathControlSettings::OnLookAheadChange(UINumberChangeEvent*)
{
    m_coordinator.SendLookAheadTimes(GetTurnOnTime(), GetTurnOffTime());
}

void KXSwathControlSettings::OnExteriorChange(UINumberChangeEvent*)
{
    UpdatePictures();
    m_coordinator.SendExteriorBoundaryOverlap(GetExteriorOverlap());
}

void KXSwathControlSettings::OnInteriorChange(UINumberChangeEvent*)
{
    UpdatePictures();
    m_coordinator.SendInteriorBoundaryOverlap(GetInteriorOverlap());
}

void KXSwathControlSettings::OnCoverageChange(UINumberChangeEvent*)
{
    UpdatePictures();
    m_coordinator.SendCoverageOverlap(GetCoverageOverlap());
}

KXSwathControlSettingsHelp1::KXSwathControlSettingsHelp1(UIHandlerRouter* router)
    : UIWizardPage(router, kDataMask, kHelp1Name, ""),
      m_next(*router, kNextKey, kHelp2Name, kDataMask),
      m_accept(*router, kAccept, kPageName, kDataMask)
{
}

KXSwathControlSettingsHelp2::KXSwathControlSettingsHelp2(UIHandlerRouter* router)
    : UIWizardPage(router, kDataMask, kHelp2Name, ""),
      m_previous(*router, kPreviousKey, kHelp1Name, kDataMask),
      m_accept(*router, kAccept, kPageName, kDataMask)
{
}
