#include "CormiraKX3UIApp/Pages/Guidance/KXTrackEntryPages.hpp"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

KXGuidanceCoordinator* Guidance()
{
    KXMainCoordinator* main = Main();
    return main == nullptr ? nullptr : &main->GetGuidanceCoordinator();
}

template <class Record>
double DoubleAt(const Record& record, std::size_t at)
{
    double value = 0.0;
    std::memcpy(&value, record.data() + at, sizeof value);
    return value;
}

template <class Record>
float FloatAt(const Record& record, std::size_t at)
{
    float value = 0.0f;
    std::memcpy(&value, record.data() + at, sizeof value);
    return value;
}

// The "C" locale, made once: the operator types a decimal point whatever
// language the terminal shows.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

}  // namespace

std::string KXFormatDegrees(double value)
{
    // Correctly rounded and never with a decimal comma.
    char text[64];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 8);
    return std::string(text, end.ptr);
}

namespace {

constexpr std::uint16_t kPopupAccept = 4046;
constexpr std::uint16_t kPopupCancel = 4045;
constexpr std::uint16_t kNoButton = 0xFFFF;
// 359.9999 as the input's single-precision limit (0x43B3FFFD).
constexpr float kHeadingMaximum = 359.9999f;

}  // namespace

double KXReadLeadingNumber(const std::string& text) { return strtod_l(text.c_str(), nullptr, CLocale()); }

// Coordinate entry

KXEnterLatitudeLongitude::KXEnterLatitudeLongitude(UIHandlerRouter* router, std::uint16_t dataMaskId,
                                                   const std::string& name, std::uint16_t latitudeInput,
                                                   std::uint16_t longitudeInput)
    : UIPopupPage(router, dataMaskId, name, kAccept, kCancel, kNoButton),
      m_latitude{UIStringInputField(*router, latitudeInput), -90.0, 90.0},
      m_longitude{UIStringInputField(*router, longitudeInput), -180.0, 180.0}
{
    // After the inputs' own delegates, so each input already holds the text.
    m_latitude.delegate =
        router->AddHandler(this, &KXEnterLatitudeLongitude::OnLatitudeChange, latitudeInput, UI_ANY_ID);
    m_longitude.delegate =
        router->AddHandler(this, &KXEnterLatitudeLongitude::OnLongitudeChange, longitudeInput, UI_ANY_ID);
}

KXEnterLatitudeLongitude::~KXEnterLatitudeLongitude()
{
    if (GetRouter() != nullptr) {
        GetRouter()->RemoveHandler(m_latitude.delegate);
        GetRouter()->RemoveHandler(m_longitude.delegate);
    }
}

void KXEnterLatitudeLongitude::Set(Coordinate& coordinate, double value)
{
    // Not finite is out of range too: a comparison with NaN is always false.
    if (!std::isfinite(value) || value < coordinate.minimum || value > coordinate.maximum) {
        Set(coordinate, coordinate.lastAccepted);
        ReportProblem();
        return;
    }
    if (value == 0.0) {
        coordinate.input.SetValue(std::string());
        coordinate.valid = false;
        return;
    }
    coordinate.input.SetValue(KXFormatDegrees(value));
    coordinate.valid = true;
    coordinate.lastAccepted = value;
}

void KXEnterLatitudeLongitude::ReportProblem()
{
    m_problemShown = true;
    MaskManagerShowWarning(kProblemWarning);
}

double KXEnterLatitudeLongitude::Read(const Coordinate& coordinate)
{
    std::string text;
    coordinate.input.GetValue(text);
    return KXReadLeadingNumber(text);
}

void KXEnterLatitudeLongitude::OnLatitudeChange(UIStringChangeEvent*) { Set(m_latitude, Read(m_latitude)); }
void KXEnterLatitudeLongitude::OnLongitudeChange(UIStringChangeEvent*) { Set(m_longitude, Read(m_longitude)); }

double KXEnterLatitudeLongitude::GetLatitude() const { return Read(m_latitude); }
double KXEnterLatitudeLongitude::GetLongitude() const { return Read(m_longitude); }

void KXEnterLatitudeLongitude::ShowPage()
{
    // Back from the warning the operator finds what was typed.
    if (!m_problemShown) {
        m_latitude.valid = false;
        m_longitude.valid = false;
        double latitude = 0.0;
        double longitude = 0.0;
        GetRecordPoint(latitude, longitude);
        Set(m_latitude, latitude);
        Set(m_longitude, longitude);
    }
    UIPopupPage::ShowPage();
}

void KXEnterLatitudeLongitude::AcceptEvent()
{
    if (!m_latitude.valid || !m_longitude.valid) {
        ReportProblem();
        return;
    }
    if (KXGuidanceCoordinator* guidance = Guidance())
        Commit(*guidance);
    m_problemShown = false;
    UIPopupPage::AcceptEvent();
}

void KXEnterLatitudeLongitude::CancelEvent()
{
    m_problemShown = false;
    UIPopupPage::CancelEvent();
}

KXEnterALatitudeAndLongitude::KXEnterALatitudeAndLongitude(UIHandlerRouter* router)
    : KXEnterLatitudeLongitude(router, kDataMask, "KXEnterALatitudeAndLongitude", 2214, 2222)
{
}

void KXEnterALatitudeAndLongitude::GetRecordPoint(double& latitude, double& longitude) const
{
    KXGuidanceCoordinator* guidance = Guidance();
    if (guidance == nullptr)
        return;
    const KXGuidanceDataModel& model = guidance->GetGuidanceDataModel();
    const auto& record = model.IsEditCopyInUse() && guidance->IsLineComplete() ? model.GetStraightTrackRecord()
                                                                               : model.GetLiveStraightTrackRecord();
    latitude = DoubleAt(record, 0);
    longitude = DoubleAt(record, 8);
}

void KXEnterALatitudeAndLongitude::Commit(KXGuidanceCoordinator& coordinator)
{
    coordinator.CommmitEnteredAPointLatLon();
    coordinator.SetLineComplete(false);
}

KXEnterBLatitudeAndLongitude::KXEnterBLatitudeAndLongitude(UIHandlerRouter* router)
    : KXEnterLatitudeLongitude(router, kDataMask, "KXEnterBLatitudeAndLongitude", 2218, 2238)
{
}

void KXEnterBLatitudeAndLongitude::GetRecordPoint(double& latitude, double& longitude) const
{
    if (KXGuidanceCoordinator* guidance = Guidance()) {
        const auto& record = guidance->GetGuidanceDataModel().GetStraightTrackRecord();
        latitude = DoubleAt(record, 16);
        longitude = DoubleAt(record, 24);
    }
}

void KXEnterBLatitudeAndLongitude::Commit(KXGuidanceCoordinator& coordinator)
{
    coordinator.CommmitEnteredBPointLatLon();
}

KXEnterCenterPoint::KXEnterCenterPoint(UIHandlerRouter* router)
    : KXEnterLatitudeLongitude(router, kDataMask, "KXEnterCenterPoint", 2251, 2255)
{
}

void KXEnterCenterPoint::GetRecordPoint(double& latitude, double& longitude) const
{
    if (KXGuidanceCoordinator* guidance = Guidance()) {
        const auto& record = guidance->GetGuidanceDataModel().GetCircleRecord();
        latitude = DoubleAt(record, 0);
        longitude = DoubleAt(record, 8);
    }
}

void KXEnterCenterPoint::Commit(KXGuidanceCoordinator& coordinator) { coordinator.CommitEnteredCenterPointLatLon(); }

// Heading

KXEnterHeading::KXEnterHeading(UIHandlerRouter* router)
    : UIPopupPage(router, kDataMask, "KXEnterHeading", KXEnterLatitudeLongitude::kAccept,
                  KXEnterLatitudeLongitude::kCancel, kNoButton),
      m_heading(*router, kHeadingInput, 0.0f, kHeadingMaximum, 4, 0)
{
}

void KXEnterHeading::ShowPage()
{
    if (KXGuidanceCoordinator* guidance = Guidance())
        m_heading.SetValue(FloatAt(guidance->GetGuidanceDataModel().GetStraightTrackRecord(), 32));
    UIPopupPage::ShowPage();
}

void KXEnterHeading::AcceptEvent()
{
    if (KXGuidanceCoordinator* guidance = Guidance())
        guidance->CommmitEnteredABHeading();
    UIPopupPage::AcceptEvent();
}

// Shift

KXShiftTrack::KXShiftTrack(UIHandlerRouter* router)
    : UIPopupPage(router, kDataMask, "KXShiftTrack", KXEnterLatitudeLongitude::kAccept,
                  KXEnterLatitudeLongitude::kCancel, kNoButton),
      m_distance(*router, kDistance, kDistanceUnit),
      m_selector(*router, kOff, kSmall, kLarge)
{
    m_distanceEnable.AddEnableObject(true, kDistance);
    m_distanceEnable.AddDisableObject(false, kDistance);
    for (std::uint16_t choice : {kOff, kSmall, kLarge}) {
        m_modeClassDisposition.AddEnableObject(kAllShifts, choice);
        m_modeClassDisposition.AddDisableObject(kNoShifts, choice);
        if (choice == kLarge)
            m_modeClassDisposition.AddDisableObject(kNoLargeShift, choice);
        else
            m_modeClassDisposition.AddEnableObject(kNoLargeShift, choice);
    }
    // After the group's and the input's own delegates, which take the change.
    std::size_t at = 0;
    for (std::uint16_t choice : {kOff, kSmall, kLarge})
        m_delegates[at++] = router->AddHandler(this, &KXShiftTrack::OnSelectorChange, choice, UI_ANY_ID);
    m_delegates[at] = router->AddHandler(this, &KXShiftTrack::OnDistanceChange, kDistance, UI_ANY_ID);
}

KXShiftTrack::~KXShiftTrack()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_delegates)
            GetRouter()->RemoveHandler(handle);
}

void KXShiftTrack::RefreshData()
{
    if (KXGuidanceCoordinator* guidance = Guidance()) {
        const KXGuidanceDataModel& model = guidance->GetGuidanceDataModel();
        m_shiftState = model.GetShiftState();
        m_smallShift = model.GetSmallShift();
        m_largeShift = model.GetLargeShift();
        switch (model.GetTrackingMode()) {
        case 0:
        case 1:
            m_modeClass = kNoShifts;
            m_shiftState = 0;
            m_smallShift = 0.0;
            m_largeShift = 0.0;
            break;
        case 3:
        case 4:
            m_modeClass = kNoLargeShift;
            break;
        default:
            m_modeClass = kAllShifts;
            break;
        }
    }
    m_modeClassDisposition.SetValue(m_modeClass);
    Redraw();
    UIPopupPage::RefreshData();
}

void KXShiftTrack::Redraw()
{
    m_selector.SelectValue(m_shiftState);
    switch (m_shiftState) {
    case 1:
        m_distance.SetValue(kSmallRepresentation, "mm", m_smallShift);
        break;
    case 2:
        m_distance.SetValue(kLargeRepresentation, "mm", m_largeShift);
        break;
    default:
        m_distance.SetValue(kSmallRepresentation, "mm", 0.0);
        break;
    }
    m_distanceEnable.SetValue(m_shiftState != 0);
}

void KXShiftTrack::OnSelectorChange(UINumberChangeEvent*)
{
    switch (m_selector.GetSelectedObjectId()) {
    case kOff:
        m_shiftState = 0;
        break;
    case kSmall:
        m_shiftState = 1;
        break;
    case kLarge:
        m_shiftState = 2;
        break;
    default:
        return;
    }
    Redraw();
}

void KXShiftTrack::OnDistanceChange(UINumberChangeEvent*)
{
    double distance = 0.0;
    if (!m_distance.GetValueInUnit("mm", distance))
        return;
    if (m_shiftState == 1)
        m_smallShift = distance;
    else if (m_shiftState == 2)
        m_largeShift = distance;
    Redraw();
}

void KXShiftTrack::InitializePage()
{
    m_distance.Refresh();
    UIPopupPage::InitializePage();
}

void KXShiftTrack::AcceptEvent()
{
    if (KXGuidanceCoordinator* guidance = Guidance())
        guidance->SendShiftSettings();
    UIPopupPage::AcceptEvent();
}

// Confirmations

KXDeleteTrack::KXDeleteTrack(UIHandlerRouter* router)
    : UIPopupPage(router, kDataMask, "KXDeleteTrack", kPopupAccept, kPopupCancel, kNoButton), m_name(kTrackName)
{
}

void KXDeleteTrack::ShowPage()
{
    if (KXGuidanceCoordinator* guidance = Guidance())
        m_name.SetValue(guidance->GetGuidanceDataModel().GetSelectedTrack().GetName());
    UIPopupPage::ShowPage();
}

void KXDeleteTrack::AcceptEvent()
{
    if (KXGuidanceCoordinator* guidance = Guidance())
        guidance->DeleteSelectedTrack();
    UIPopupPage::AcceptEvent();
}

KXOverWriteExistingTrack::KXOverWriteExistingTrack(UIHandlerRouter* router)
    : UIPopupPage(router, kDataMask, "OverwriteExistingTrackPopup", kPopupAccept, kPopupCancel, kNoButton)
{
}

void KXOverWriteExistingTrack::AcceptEvent()
{
    if (KXGuidanceCoordinator* guidance = Guidance())
        guidance->SendSaveTrackMessage();
    EndEditing();
    UIPopupPage::AcceptEvent();
}

void KXOverWriteExistingTrack::CancelEvent()
{
    if (KXGuidanceCoordinator* guidance = Guidance())
        guidance->SendTrackCancel();
    EndEditing();
    UIPopupPage::CancelEvent();
}

void KXOverWriteExistingTrack::EndEditing()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    main->GetGuidanceCoordinator().GetGuidanceDataModel().SaveEditCopy(false);
    MaskManagerEndWizard();
    main->GetMappingCoordinator().ShowCurrentMapPage();
}

KXClearAdaptiveCurveData::KXClearAdaptiveCurveData(UIHandlerRouter* router)
    : UIPopupPage(router, kDataMask, "KXClearAdaptiveCurveData", KXEnterLatitudeLongitude::kCancel, kNoButton,
                  kNoButton)
{
    m_delegates[0] = router->AddHandler(this, &KXClearAdaptiveCurveData::OnKey, kClearCurrent, UI_ANY_ID);
    m_delegates[1] = router->AddHandler(this, &KXClearAdaptiveCurveData::OnKey, kClearAll, UI_ANY_ID);
}

KXClearAdaptiveCurveData::~KXClearAdaptiveCurveData()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_delegates)
            GetRouter()->RemoveHandler(handle);
}

void KXClearAdaptiveCurveData::OnKey(UIButtonActivationEvent* event)
{
    // The press itself acts; the release that follows finds the popup gone.
    constexpr std::uint32_t kPressed = 1;
    if (event->GetKeyActivationCode() != kPressed)
        return;
    if (KXGuidanceCoordinator* guidance = Guidance())
        guidance->ClearAdaptiveCurveData(event->GetObjectId() == kClearCurrent ? 0 : 1);
    MaskManagerClosePopup("KXClearAdaptiveCurveData");
}

// Curve track settings

KXCurveTrackSettings::KXCurveTrackSettings(UIHandlerRouter* router)
    : UIWizardPage(router, kDataMask, "KXCurveTrackSettings", {}),
      m_smoothTightTurns(*router, kSmoothTightTurns),
      m_turnRadius(*router, kTurnRadius, kTurnRadiusUnit)
{
}

void KXCurveTrackSettings::ShowPage()
{
    constexpr char kPicturePosition = 70;
    UIManager::ChangeNumericValueShort(kPicturePointer, kPicture);
    UIManager::ChangeMaskObjectAttribute(UIManager::DataMask{kDataMask}, kPicture, kPicturePosition);
    UIWizardPage::ShowPage();
}

void KXCurveTrackSettings::RefreshData()
{
    if (KXGuidanceCoordinator* guidance = Guidance()) {
        const KXGuidanceDataModel& model = guidance->GetGuidanceDataModel();
        m_smoothTightTurns.SetChecked(model.IsSmoothTightTurns());
        m_turnRadius.SetValue(kTurnRadiusRepresentation, "mm", model.GetTurnRadius());
    }
    UIWizardPage::RefreshData();
}

void KXCurveTrackSettings::InitializePage()
{
    m_turnRadius.Refresh();
    UIWizardPage::InitializePage();
}

bool KXCurveTrackSettings::GetTurnRadius(double& radius) { return m_turnRadius.GetValueInUnit("mm", radius); }

KXCurveTrackSettings2::KXCurveTrackSettings2(UIHandlerRouter* router)
    : UIWizardPage(router, kDataMask, "KXGuidanceCurveTrackSettings2", {}),
      m_repeatMode(*router, kRepeatMode),
      m_recordingMode(*router, kRecordingMode, 0)
{
    m_clearDelegate = router->AddHandler(this, &KXCurveTrackSettings2::OnClearData, kClearData, UI_ANY_ID);
    UIManager::ShowHideObject(kHidden, false);
}

KXCurveTrackSettings2::~KXCurveTrackSettings2()
{
    if (GetRouter() != nullptr)
        GetRouter()->RemoveHandler(m_clearDelegate);
}

void KXCurveTrackSettings2::RefreshData()
{
    if (KXGuidanceCoordinator* guidance = Guidance()) {
        const KXGuidanceDataModel& model = guidance->GetGuidanceDataModel();
        m_repeatMode.SetChecked(model.GetCurveRepeatMode());
        m_repeatMode.SetEnabled(!guidance->IsCurveRecordingActive());
        m_recordingMode.SetSelectedIndex(model.GetCurveRecordingMode());
    }
    UIWizardPage::RefreshData();
}

std::uint32_t KXCurveTrackSettings2::GetRecordingModeRow() const
{
    const int row = m_recordingMode.GetSelectedIndex();
    return row < 0 ? 0u : static_cast<std::uint32_t>(row);
}

void KXCurveTrackSettings2::OnClearData(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    KXGuidanceCoordinator* guidance = Guidance();
    if (guidance != nullptr && guidance->GetGuidanceDataModel().GetTrackingMode() == 3)
        MaskManagerShowPopup("KXClearAdaptiveCurveData");
    else
        MaskManagerShowPopup("AdaptiveCurveClearDisabledPopup");
}

void KXCurveTrackSettings2::AcceptEvent()
{
    if (KXGuidanceCoordinator* guidance = Guidance())
        guidance->CommitCurveTrackSettings();
    UIWizardPage::AcceptEvent();
}
