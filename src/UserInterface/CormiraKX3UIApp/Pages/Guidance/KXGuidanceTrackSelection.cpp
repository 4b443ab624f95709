#include "CormiraKX3UIApp/Pages/Guidance/KXGuidanceTrackSelection.hpp"

#include <cstring>
#include <string>
#include <vector>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Pages/Guidance/KXTrackEntryPages.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UINumericField.hpp"
#include "UISupport/UIStringInputField.hpp"

namespace {

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::uint16_t kDeleteButtonShown = 2176;

constexpr std::uint32_t kStraightSpacingRepresentation = 2;
constexpr std::uint32_t kCurveSpacingRepresentation = 140;
constexpr std::uint32_t kHeadingRepresentation = 3;
constexpr std::uint32_t kDistanceRepresentation = 78;

template <class Record>
double DoubleAt(const Record& record, std::size_t at)
{
    double value = 0.0;
    std::memcpy(&value, record.data() + at, sizeof value);
    return value;
}

template <class Record, class T>
T ValueAt(const Record& record, std::size_t at)
{
    T value{};
    std::memcpy(&value, record.data() + at, sizeof value);
    return value;
}

bool HasStoredTracks(std::int32_t mode)
{
    return mode == TRACKING_MODE_STRAIGHT_TRACK || mode == TRACKING_MODE_AB_CURVES ||
           mode == TRACKING_MODE_CIRCLE_TRACK;
}

}  // namespace

KXGuidanceTrackSelection::KXGuidanceTrackSelection(UIHandlerRouter* router)
    : KXEasyStartPage(router, kDataMask, "KXGuidanceTrackSelection", {}),
      m_cannotDeletePopup(router, "CannotDeleteTrackPopup", 5652, 5653, kAccept, kNone, kNone),
      m_deleteDisabledPopup(router, "DeleteTrackDisabledPopup", 5659, 5658, kAccept, kNone, kNone),
      m_deleteDisabledSteeringPopup(router, "DeleteTrackDisabledQJPopup", 5659, 7674, kAccept, kNone, kNone),
      m_modeList(*router, kModeList, 0),
      m_trackList(*router, kTrackList, UIListField::kLeadingEntry | UIListField::kAddEntry, kTrackListText, kAddButton),
      m_latitude(kLatitude),
      m_longitude(kLongitude),
      m_heading(kHeading, kHeadingUnit),
      m_spacing(kSpacing, kSpacingUnit),
      m_curveNumber(kCurveNumber, 0),
      m_distance(kDistance, kDistanceUnit)
{
    struct Row {
        std::int32_t value;
        bool modeList;
        bool trackList;
        std::uint16_t edit;
        std::uint16_t remove;
        std::uint16_t picture;  // 0: left as it is
    };
    constexpr Row kRows[] = {
        {kLocked, false, false, kNone, kDeleteButtonShown, 0},
        {kSelectionIncomplete, true, true, kNone, kNone, kNone},
        {TRACKING_MODE_OFF, true, false, kNone, kDeleteButtonShown, kNone},
        {TRACKING_MODE_STRAIGHT_TRACK, true, true, kEditButton, kDeleteButtonShown, 1471},
        {TRACKING_MODE_AB_CURVES, true, true, kEditButton, kDeleteButtonShown, 1895},
        {TRACKING_MODE_CURVED_TRACK, true, false, kEditButton, kDeleteButtonShown, 3963},
        {TRACKING_MODE_CIRCLE_TRACK, true, true, kEditButton, kDeleteButtonShown, 3955},
        {TRACKING_MODE_ROW_FINDER, true, false, kEditButton, kDeleteButtonShown, 3962},
    };
    for (const Row& row : kRows) {
        if (row.modeList)
            m_modeDisposition.AddEnableObject(row.value, kModeList);
        else
            m_modeDisposition.AddDisableObject(row.value, kModeList);
        for (std::uint16_t object : {kTrackList, kAddButton}) {
            if (row.trackList)
                m_modeDisposition.AddEnableObject(row.value, object);
            else
                m_modeDisposition.AddDisableObject(row.value, object);
        }
        m_modeDisposition.AddNumericValue(row.value, kEditPointer, row.edit);
        m_modeDisposition.AddNumericValue(row.value, kDeletePointer, row.remove);
        if (row.picture != 0)
            m_modeDisposition.AddNumericValue(row.value, kModePicturePointer, row.picture);
    }
    UIManager::ShowHideObject(kHiddenAtStart, false);

    // After the lists' own delegates, so each list already took the change.
    m_delegates = {
        router->AddHandler(this, &KXGuidanceTrackSelection::OnModeChosen, kModeList, UI_ANY_ID),
        router->AddHandler(this, &KXGuidanceTrackSelection::OnTrackChosen, kTrackList, UI_ANY_ID),
        router->AddHandler(this, &KXGuidanceTrackSelection::OnNameTyped,
                           m_trackList.GetStringInputField().GetObjectId(), UI_ANY_ID),
        router->AddHandler(this, &KXGuidanceTrackSelection::OnEdit, kEditButton, UI_ANY_ID),
        router->AddHandler(this, &KXGuidanceTrackSelection::OnDelete, kDeleteButton, UI_ANY_ID),
    };
}

KXGuidanceTrackSelection::~KXGuidanceTrackSelection()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_delegates)
            GetRouter()->RemoveHandler(handle);
}

std::int32_t KXGuidanceTrackSelection::GetModeRow() const { return m_modeList.GetSelectedIndex(); }

std::int32_t KXGuidanceTrackSelection::SelectedRowMode() const
{
    return KXGuidanceCoordinator::TrackingModeOfRow(GetModeRow());
}

bool KXGuidanceTrackSelection::IsLocked() const
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return false;
    const KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    return guidance.IsHelmsureEngaged() || guidance.IsCurveRecordingActive();
}

bool KXGuidanceTrackSelection::IsSelectionComplete() const
{
    return !HasStoredTracks(SelectedRowMode()) || m_trackList.GetSelectedIndex() != kLeadingEntry;
}

void KXGuidanceTrackSelection::UpdateDisposition()
{
    std::int32_t value = kSelectionIncomplete;
    if (IsLocked())
        value = kLocked;
    else if (IsSelectionComplete())
        if (KXMainCoordinator* main = Main())
            value = main->GetGuidanceCoordinator().GetGuidanceDataModel().GetTrackingMode();
    m_modeDisposition.SetValue(value);
}

void KXGuidanceTrackSelection::UpdateHelpPage()
{
    SetHelpPageName(IsLocked() ? "KXPageDisabledRecordingAndHelmsureHelp" : "KXGuidanceTrackSelectionHelp");
}

void KXGuidanceTrackSelection::ShowPage()
{
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().GetGuidanceDataModel().SaveEditCopy(false);
    UpdateHelpPage();
    KXEasyStartPage::ShowPage();
}

void KXGuidanceTrackSelection::RefreshData()
{
    SelectModeRow();
    UpdateHelpPage();
    KXEasyStartPage::RefreshData();
}

void KXGuidanceTrackSelection::SelectModeRow()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    struct Row {
        std::int32_t mode;
        std::int32_t row;
    };
    constexpr Row kRows[] = {{TRACKING_MODE_ROW_FINDER, 5},
                             {TRACKING_MODE_STRAIGHT_TRACK, 1},
                             {TRACKING_MODE_CURVED_TRACK, 3},
                             {TRACKING_MODE_AB_CURVES, 2},
                             {TRACKING_MODE_CIRCLE_TRACK, 4}};
    const std::int32_t mode = main->GetGuidanceCoordinator().GetGuidanceDataModel().GetTrackingMode();
    std::int32_t row = 0;
    for (const Row& r : kRows)
        if (r.mode == mode)
            row = r.row;
    m_modeList.SetSelectedIndex(row);
    if (HasStoredTracks(mode))
        SetInputObject(kTrackList);
    else
        m_trackList.SetItems(std::vector<BDC_NameIDPair>{});
    UpdateDisposition();
}

void KXGuidanceTrackSelection::InitializePage()
{
    m_trackList.RequestStringValue();
    m_heading.Refresh();
    m_spacing.Refresh();
    m_distance.Refresh();
    m_latitude.SetValue(KXFormatDegrees(0.0));
    m_longitude.SetValue(KXFormatDegrees(0.0));
    ShowTrackDetails();
    KXEasyStartPage::InitializePage();
}

void KXGuidanceTrackSelection::ShowTrackDetails()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const KXGuidanceDataModel& model = main->GetGuidanceCoordinator().GetGuidanceDataModel();
    // Details can come before the display services know the operator's
    // language; the first showing draws them.
    if (UINumericField::GetGlobalLanguage().empty())
        return;
    const std::int32_t mode = model.GetTrackingMode();
    // A track without a spacing of its own (or no track yet) is driven at
    // the setup's track spacing, which is what the operator entered.
    const auto showSpacing = [&](std::uint32_t representation, double millimetres) {
        VariableNumber setupSpacing;
        if (!(millimetres > 0.0) && main->GetSetupCoordinator().GetTrackSpacing(setupSpacing) &&
            setupSpacing.IsValid() && setupSpacing.GetValueInUnit(&millimetres, "mm") == SC_SUCCESS)
            m_spacing.SetValue(representation, "mm", millimetres);
        else
            m_spacing.SetValue(representation, "mm", millimetres > 0.0 ? millimetres : 0.0);
    };
    double latitude = 0.0;
    double longitude = 0.0;
    switch (mode) {
    case TRACKING_MODE_STRAIGHT_TRACK: {
        const auto& record = model.GetLiveStraightTrackRecord();
        latitude = DoubleAt(record, 0);
        longitude = DoubleAt(record, 8);
        showSpacing(kStraightSpacingRepresentation, DoubleAt(record, 40));
        // The business logic keeps the heading in single precision.
        m_heading.SetValue(kHeadingRepresentation, "arcdeg", ValueAt<decltype(record), float>(record, 32));
        break;
    }
    case TRACKING_MODE_CIRCLE_TRACK: {
        const auto& record = model.GetLiveCircleRecord();
        latitude = DoubleAt(record, 0);
        longitude = DoubleAt(record, 8);
        showSpacing(kCurveSpacingRepresentation, DoubleAt(record, 16));
        break;
    }
    case TRACKING_MODE_AB_CURVES: {
        const auto& record = model.GetABCurveRecord();
        latitude = DoubleAt(record, 0);
        longitude = DoubleAt(record, 8);
        m_curveNumber.SetValue(ValueAt<decltype(record), std::int32_t>(record, 16));
        showSpacing(kCurveSpacingRepresentation, DoubleAt(record, 24));
        break;
    }
    case TRACKING_MODE_CURVED_TRACK: {
        const auto& record = model.GetAdaptiveCurveRecord();
        latitude = DoubleAt(record, 0);
        longitude = DoubleAt(record, 8);
        showSpacing(kCurveSpacingRepresentation, DoubleAt(record, 24));
        break;
    }
    default:
        showSpacing(kStraightSpacingRepresentation, 0.0);
        m_distance.SetValue(kDistanceRepresentation, "mm", 0.0);
        m_heading.SetValue(kHeadingRepresentation, "arcdeg", 0.0);
        m_curveNumber.SetValue(0);
        break;
    }
    m_latitude.SetValue(KXFormatDegrees(latitude));
    m_longitude.SetValue(KXFormatDegrees(longitude));
    if (mode >= TRACKING_MODE_STRAIGHT_TRACK && mode <= TRACKING_MODE_CIRCLE_TRACK) {
        double distance = 0.0;
        if (!model.GetTrackDetailDistance(distance))
            distance = 0.0;
        m_distance.SetValue(kDistanceRepresentation, "mm", distance);
    }
    if (m_reloadPending) {
        m_reloadPending = false;
        main->GetGeneralCoordinator().ShowAccuracyLossAlarms(KXGeneralCoordinator::kGuidanceCheck);
    }
}

void KXGuidanceTrackSelection::ReloadTracks()
{
    m_reloadPending = true;
    m_trackList.SetItems(std::vector<BDC_NameIDPair>{});
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    BDC_ERID field;
    if (main->GetSetupCoordinator().GetCurrentFieldERID(field)) {
        std::vector<BDC_NameIDPair> tracks;
        guidance.GetTracksForSelectedMode(field, tracks);
        m_trackList.SetItems(tracks);
        m_trackList.SetSelectedIndex(kLeadingEntry);
    }
    // A track the list does not hold leaves the selection as it was.
    const int track = m_trackList.FindERID(guidance.GetGuidanceDataModel().GetSelectedTrack().GetID());
    if (track >= 0)
        m_trackList.SetSelectedIndex(track);
    UpdateDisposition();
}

void KXGuidanceTrackSelection::OnModeChosen(UINumberChangeEvent*)
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    if (SelectedRowMode() != guidance.GetGuidanceDataModel().GetTrackingMode())
        guidance.SendTrackModeChangeMessage();
}

void KXGuidanceTrackSelection::TrackChosen()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr || m_trackList.GetSelectedIndex() == kAddEntry)
        return;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    if (!(m_trackList.GetSelectedERID() == guidance.GetGuidanceDataModel().GetSelectedTrack().GetID()))
        guidance.SendNameIdPairMessage();
}

void KXGuidanceTrackSelection::OnTrackChosen(UINumberChangeEvent*) { TrackChosen(); }

void KXGuidanceTrackSelection::OnNameTyped(UIStringChangeEvent* event)
{
    if (m_trackList.AddItemFailed()) {
        TrackChosen();
        return;
    }
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().CommitNewTrackName(
            KXGuidanceCoordinator::MessageTypeOfRow(GetModeRow()),
            UITrimSpaces(std::string(event->GetString(), event->GetLength())));
    // As the page's own next, without its commit (the name just went): the
    // run page comes in front, where the new line is defined; a step that
    // still lacks a track stays.
    if (!IsSelectionComplete())
        return;
    if (KXMainCoordinator* main = Main())
        main->GetMappingCoordinator().ShowCurrentMapPage();
    UIWizardPage::NextEvent();
}

void KXGuidanceTrackSelection::OnEdit(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0 || !IsSelectionComplete())
        return;
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    if (HasStoredTracks(SelectedRowMode())) {
        guidance.GetGuidanceDataModel().SaveEditCopy(true);
        guidance.SendEditTrackMessage();
    }
    UIWizardPage::NextEvent();
}

void KXGuidanceTrackSelection::OnDelete(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    switch (SelectedRowMode()) {
    case TRACKING_MODE_STRAIGHT_TRACK:
    case TRACKING_MODE_AB_CURVES:
    case TRACKING_MODE_CIRCLE_TRACK:
        if (m_trackList.GetSelectedIndex() == kLeadingEntry)
            MaskManagerShowPopup("CannotDeleteTrackPopup");
        else if (IsLocked())
            MaskManagerShowPopup("DeleteTrackDisabledQJPopup");
        else
            MaskManagerShowPopup("KXDeleteTrack");
        break;
    case TRACKING_MODE_CURVED_TRACK:
        MaskManagerShowPopup(IsLocked() ? "DeleteTrackDisabledQJPopup" : "KXClearAdaptiveCurveData");
        break;
    default:
        MaskManagerShowPopup("DeleteTrackDisabledPopup");
        break;
    }
}

void KXGuidanceTrackSelection::NextEvent()
{
    if (!IsSelectionComplete())
        return;
    if (KXMainCoordinator* main = Main())
        main->GetMappingCoordinator().ShowCurrentMapPage();
    KXEasyStartPage::NextEvent();
}
