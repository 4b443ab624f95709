#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CormiraKX3UIApp/Pages/Guidance/KXCompQJCalibrationPages.hpp"
#include "CormiraKX3UIApp/Coordinators/KXCompQJDataModel.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGuidanceDataModel.hpp"
#include "CormiraKX3UIApp/Pages/Guidance/KXGuidanceGeneralSettings.hpp"
#include "CormiraKX3UIApp/Controls/KXGuidanceMessageControl.hpp"
#include "CormiraKX3UIApp/Pages/Guidance/KXGuidanceSettings.hpp"
#include "CormiraKX3UIApp/Controls/KXHeadingErrorMeterControl.hpp"
#include "CormiraKX3UIApp/Pages/Guidance/KXHelmsureIntegratedSettings.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXHomePageSoftKeyMask.hpp"
#include "CormiraKX3UIApp/Controls/KXInteractivePopupPage.hpp"
#include "CormiraKX3UIApp/Coordinators/KXQJAdvancedSettingsModel.hpp"
#include "CormiraKX3UIApp/Controls/KXQJPieGPSStatusControl.hpp"
#include "CormiraKX3UIApp/Coordinators/KXQJUDataModel.hpp"
#include "CormiraKX3UIApp/Controls/KXSteerSensitivityControl.hpp"
#include "CormiraKX3UIApp/Pages/Guidance/KXGuidanceTrackSelection.hpp"
#include "CormiraKX3UIApp/Pages/Guidance/KXSteeringSettingsPages.hpp"
#include "CormiraKX3UIApp/Pages/Guidance/KXTrackEntryPages.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIGenericWarningPage.hpp"
#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UIPopupPage.hpp"
#include "UISupport/UIWizardPage.hpp"

class BDC_ERID;
class BDC_NameIDPair;
class IPCMessage;
class UIHandlerRouter;

// The user interface's one door to the guidance business logic. It owns the
// guidance pages, popups, controls and data models; sends the operator's
// guidance actions to "GdBusinessLogicQ" as one message each; hands every
// guidance report to its models; and turns their changes into dispositions,
// icons, popups and alarms. A failed send is logged to "AppsDebugLog" and
// otherwise ignored: the business logic's next report puts the pages right.
class KXGuidanceCoordinator {
public:
    // Why ShowAdaptiveCurveRecordingDisabled is asked.
    static constexpr std::int32_t kUnconditional = 0;
    static constexpr std::int32_t kHelmsureEngaged = 1;
    static constexpr std::int32_t kRecordingSourceOn = 2;
    static constexpr std::int32_t kNoSteeringUnit = 254;
    static constexpr std::uint16_t kNoText = 0xFFFF;
    static constexpr std::uint16_t kExitCodeUnknownText = 5602;
    static constexpr std::uint32_t kExitCodeCount = 83;

    struct ReferencePoint {
        double latitude = 0.0;
        double longitude = 0.0;
    };

    explicit KXGuidanceCoordinator(UIHandlerRouter* router);
    virtual ~KXGuidanceCoordinator();
    KXGuidanceCoordinator(const KXGuidanceCoordinator&) = delete;
    KXGuidanceCoordinator& operator=(const KXGuidanceCoordinator&) = delete;

    // Each start of the user interface task.
    void Initialize() { ResetGuidanceState(); }
    // True when a steering model took the message.
    int ProcessMessage(const IPCMessage& message);
    // The main coordinator's refresh of every page.
    void Refresh() { RefreshSteeringPages(); }

    // Messages to the business logic.
    void DeleteSelectedTrack();
    bool RequestQJUSettingChange(std::int32_t type, std::uint16_t value);
    bool RequestCompQJSettingChange(std::int32_t type, std::uint16_t value);
    void SendShiftStateChange(std::int32_t state);
    void SendSmallShiftChange(double distance);
    void SendLargeShiftChange(double distance);
    void SendHelmsureState();
    void SendLeftShift();
    void SendRightShift();
    void SendCenterShift();
    void SendClearShifts();
    void SendTrackCancel();
    void SendTrackModeChangeMessage();
    void SendEditTrackMessage();
    void SendSaveTrackMessage();
    void SendNameIdPairMessage();
    void CommitNewTrackName(std::uint32_t messageType, const std::string& name);
    void CommmitEnteredAPointLatLon();
    void CommmitEnteredBPointLatLon();
    void CommmitEnteredABHeading();
    void CommitEnteredCenterPointLatLon();
    bool SetRepeatMode(std::uint8_t mode);
    void ClearAdaptiveCurveData(std::uint8_t which);
    void RequestAdvancedSettingChange(std::uint32_t setting, std::uint8_t value);
    // The steering unit's calibration command, passed on by the business
    // logic; false (logged) when it could not be queued.
    bool SendCompQJCalibrationCommand(std::uint32_t command, std::uint8_t argument);
    bool SendSteerValue(std::uint16_t value);
    void RequestAdvancedSettingResetToDefault();
    void NotifyEasyStart(bool active);
    void CommitGuidanceGeneralSettings();
    void CommitCurveTrackSettings();
    void SendShiftSettings();
    void ToggleVehicleDirection();
    void OpenCurveTrackSettings();
    // The tracks stored for the field for the mode chosen on the track
    // selection page; empty for modes without stored tracks.
    void GetTracksForSelectedMode(const BDC_ERID& fieldId, std::vector<BDC_NameIDPair>& tracks) const;

    // The tracking mode and message type of a row of the track selection
    // page's mode list.
    static std::int32_t TrackingModeOfRow(std::int32_t row);
    static std::uint32_t MessageTypeOfRow(std::int32_t row);
    // The string object showing an exit code (0xFFFF: none).
    static std::uint16_t GetExitCodeTextObject(std::uint32_t code, bool noneForZero);

    bool IsHelmsureAvailable() const { return m_dataModel.GetHelmsureState() != 0; }
    bool IsHelmsureEngaged() const;
    void UpdateHelmsureStatus();
    void UpdateHelmsureStatusAndCloseWarnings();
    void UpdateTransmissionModeIndicator();
    void UpdateDirectionChangeIndicator();
    void UpdateHelmsurePie();
    void UpdateHelmsureButton();
    // The machine receiver's longitude, position mode and differential type.
    void UpdateGPSStatusIcons(double longitude, std::int32_t positionMode, std::int32_t differentialType);
    void ResetGPSStatusIcons() { m_pieControl.ResetGPSIcons(); }
    void UpdateExitCodeText();
    void UpdateTurnPredictorDisplay();
    void UpdateTrackChangeIndicator();
    void OnTrackingModeChanged();
    void RefreshTrackSelection();
    void SetCurveRecordingActive(bool active);
    bool IsCurveRecordingActive() const { return m_curveRecordingActive; }
    bool ShowAdaptiveCurveRecordingDisabled(std::int32_t reason);
    void SetRVXCommunicationError(bool on);
    bool HasRVXCommunicationError() const { return m_rvxCommunicationError; }
    void SetRVXSecurityError(bool on);
    void ShowHelmsureDisabledAlarm2();
    void ShowTrackingInaccurateAlarm();
    void ShowCurveTrackDataExistsAlarm();
    void CloseSteeringPages();
    void ResetGuidanceState();
    void RefreshSteeringPages();
    void RefreshQJUSettingsPages();
    void RefreshCompQJSettingsPage();
    void RefreshCompQJCalibrationPages();
    void RefreshHelmsureAdvancedSettingsPages();
    void RefreshCurveTrackSettingsPages();
    void RefreshGuidanceSettingsPage() { m_guidanceSettings.RequestRefresh(false); }
    // The pages that show whether the steering unit adjusts its gain.
    void RefreshGainAdjustPages() { RefreshHelmsureAdvancedSettingsPages(); }
    // The run page's shortcuts and the left map's indicators.
    void UpdateRunPageShortcuts();
    void StopMessageTimers();
    std::int32_t GetSelectedTrackIndex() const { return m_trackSelection.GetSelectedTrackIndex(); }
    void SetLineComplete(bool complete) { m_lineComplete = complete; }
    bool IsLineComplete() const { return m_lineComplete; }
    // The current guidance line's reference point, for the accuracy checks.
    ReferencePoint GetReferencePoint() const;

    KXGuidanceDataModel& GetGuidanceDataModel() { return m_dataModel; }
    KXQJUDataModel& GetQJUDataModel() { return m_qjuModel; }
    KXCompQJDataModel& GetCompQJDataModel() { return m_compQJModel; }
    KXQJAdvancedSettingsModel& GetAdvancedSettingsModel() { return m_advancedModel; }
    KXHomePageSoftKeyMask& GetHomePageSoftKeyMask() { return m_homePageSoftKeyMask; }
    KXGuidanceMessageControl& GetMessageControl() { return m_messageControl; }
    KXQJPieGPSStatusControl& GetPieControl() { return m_pieControl; }
    KXSteerSensitivityControl& GetSteerSensitivityControl() { return m_steerSensitivity; }
    KXHeadingErrorMeterControl& GetHeadingErrorMeterControl() { return m_headingErrorMeter; }
    KXQJUSettings1& GetQJUSettings1() { return m_qjuSettings1; }
    KXQJUSettings2& GetQJUSettings2() { return m_qjuSettings2; }
    KXCompQJSettings& GetCompQJSettings() { return m_compQJSettings; }
    KXHelmsureAdvancedSettings1& GetAdvancedSettings1() { return m_advancedSettings1; }
    // The status page first, then the valve steps and the WAS steps.
    const std::vector<std::unique_ptr<KXCompQJCalibrationPage>>& GetCompQJCalibrationPages() const
    {
        return m_compQJCalibrationPages;
    }
    KXCurveTrackSettings& GetCurveTrackSettings() { return m_curveTrackSettings; }
    KXCurveTrackSettings2& GetCurveTrackSettings2() { return m_curveTrackSettings2; }
    KXEnterLatitudeLongitude& GetEnterAPoint() { return m_enterAPoint; }
    KXEnterLatitudeLongitude& GetEnterBPoint() { return m_enterBPoint; }
    KXEnterLatitudeLongitude& GetEnterCenterPoint() { return m_enterCenterPoint; }
    KXEnterHeading& GetEnterHeading() { return m_enterHeading; }
    KXGuidanceGeneralSettings1& GetGuidanceGeneralSettings1() { return m_generalSettings1; }
    KXGuidanceGeneralSettings2& GetGuidanceGeneralSettings2() { return m_generalSettings2; }
    KXGuidanceSettings& GetGuidanceSettings() { return m_guidanceSettings; }
    KXGuidanceTrackSelection& GetTrackSelectionPage() { return m_trackSelection; }
    const KXGuidanceTrackSelection& GetTrackSelectionPage() const { return m_trackSelection; }
    KXShiftTrack& GetShiftTrack() { return m_shiftTrack; }
    KXDeleteTrack& GetDeleteTrack() { return m_deleteTrack; }
    KXOverWriteExistingTrack& GetOverWriteExistingTrack() { return m_overwriteExistingTrack; }
    KXClearAdaptiveCurveData& GetClearAdaptiveCurveData() { return m_clearAdaptiveCurveData; }
    KXInteractivePopupPage& GetAdaptiveCurveRecordingDisabledPopup() { return m_adaptiveCurveDisabledPopup; }
    UIIntegerDisposition& GetHelmsureStatusDisposition() { return m_helmsureStatus; }
    UIIntegerDisposition& GetTransmissionModeDisposition() { return m_transmissionMode; }
    UIIntegerDisposition& GetDirectionChangeDisposition() { return m_directionChange; }

private:
    // Sends through the business logic's queue, looked up on first use.
    std::uint32_t BusinessLogicQueue();
    std::uint32_t GPSDecodeQueue();
    // Logs the failure text when the send failed; the send's result.
    static bool Logged(bool sent, const char* failure);
    bool SendEvent(std::uint32_t type, std::uint32_t event);
    bool SendByte(std::uint32_t type, std::uint32_t event, std::uint8_t value);
    bool SendDouble(std::uint32_t type, std::uint32_t event, double value);
    bool SendNameId(std::uint32_t type, std::uint32_t event, const BDC_ERID& id, const std::string& name);
    // Event, 16-bit form of the steering models' setting requests.
    bool RequestSettingChange(std::map<std::int32_t, std::int32_t>& events, std::int32_t type, std::uint16_t value,
                              const char* failure);
    std::uint32_t SelectedTrackType() const;
    void ShowPopupOrLeftRegion(const char* popup, const char* leftRegionPage);

    UIIntegerDisposition m_helmsureStatus;
    UIIntegerDisposition m_transmissionMode;
    UIIntegerDisposition m_directionChange;
    bool m_curveRecordingActive = false;
    bool m_rvxCommunicationError = false;
    bool m_lineComplete = true;
    KXGuidanceDataModel m_dataModel;
    KXQJUDataModel m_qjuModel;
    KXCompQJDataModel m_compQJModel;
    KXQJAdvancedSettingsModel m_advancedModel;
    KXHomePageSoftKeyMask m_homePageSoftKeyMask;
    KXGuidanceMessageControl m_messageControl;
    KXQJPieGPSStatusControl m_pieControl;
    KXSteerSensitivityControl m_steerSensitivity;
    KXHeadingErrorMeterControl m_headingErrorMeter;
    KXHelmsureIntegratedSettings m_helmsureIntegratedSettings;
    KXQJUSettings1 m_qjuSettings1;
    KXQJUSettings2 m_qjuSettings2;
    KXHelmsureAdvancedSettings1 m_advancedSettings1;
    KXHelmsureAdvancedSettings2 m_advancedSettings2;
    KXCompQJSettings m_compQJSettings;
    // The status page, both valve steps and the five wheel-angle steps.
    std::vector<std::unique_ptr<KXCompQJCalibrationPage>> m_compQJCalibrationPages;
    KXCurveTrackSettings m_curveTrackSettings;
    KXCurveTrackSettings2 m_curveTrackSettings2;
    KXEnterALatitudeAndLongitude m_enterAPoint;
    KXEnterBLatitudeAndLongitude m_enterBPoint;
    KXEnterCenterPoint m_enterCenterPoint;
    KXEnterHeading m_enterHeading;
    KXGuidanceGeneralSettings1 m_generalSettings1;
    KXGuidanceGeneralSettings2 m_generalSettings2;
    KXGuidanceSettings m_guidanceSettings;
    KXGuidanceTrackSelection m_trackSelection;
    KXShiftTrack m_shiftTrack;
    UIGenericPopupPage m_helmsureDisabledPopup;
    UIGenericPopupPage m_invalidTrackPopup;
    KXInteractivePopupPage m_adaptiveCurveDisabledPopup;
    UIGenericWarningPage m_lowMemoryAlarm;
    UIGenericWarningPage m_noMemoryAlarm;
    KXOverWriteExistingTrack m_overwriteExistingTrack;
    std::vector<std::unique_ptr<UIPopupPage>> m_helpPopups;
    KXClearAdaptiveCurveData m_clearAdaptiveCurveData;
    KXDeleteTrack m_deleteTrack;
    std::map<std::int32_t, std::int32_t> m_qjuEvents;
    std::map<std::int32_t, std::int32_t> m_compQJEvents;
    std::uint32_t m_businessLogicQueue = 0;
    std::uint32_t m_gpsDecodeQueue = 0;
};
