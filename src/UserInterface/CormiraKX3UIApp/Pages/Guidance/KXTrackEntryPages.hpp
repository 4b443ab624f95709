#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UICheckField.hpp"
#include "UISupport/UICheckGroup.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UIListField.hpp"
#include "UISupport/UINumberInputField.hpp"
#include "UISupport/UIPopupPage.hpp"
#include "UISupport/UISimpleNumberInputField.hpp"
#include "UISupport/UIStringField.hpp"
#include "UISupport/UIStringInputField.hpp"
#include "UISupport/UIWizardPage.hpp"

class KXGuidanceCoordinator;

// A decimal number at the start of a text, read the same whatever locale
// the program runs in; a text without one reads as 0.
double KXReadLeadingNumber(const std::string& text);
// Decimal degrees as the track pages show them: eight decimals, a point.
std::string KXFormatDegrees(double value);

// A popup on which the operator types a point in decimal degrees. A value
// outside the coordinate's range (or not a number at all) is refused: the
// last accepted value comes back and the line definition warning shows. A
// coordinate of exactly 0 counts as not entered.
class KXEnterLatitudeLongitude : public UIPopupPage {
public:
    static constexpr std::uint16_t kAccept = 1143;
    static constexpr std::uint16_t kCancel = 1141;
    static constexpr const char* kProblemWarning = "ABLineDefinitionProblemAlarm2";

    KXEnterLatitudeLongitude(UIHandlerRouter* router, std::uint16_t dataMaskId, const std::string& name,
                             std::uint16_t latitudeInput, std::uint16_t longitudeInput);
    ~KXEnterLatitudeLongitude() override;

    void ShowPage() override;
    void AcceptEvent() override;
    void CancelEvent() override;

    // What the commit sends: each input's text read as a number.
    double GetLatitude() const;
    double GetLongitude() const;
    bool IsLatitudeValid() const { return m_latitude.valid; }
    bool IsLongitudeValid() const { return m_longitude.valid; }
    bool IsProblemShown() const { return m_problemShown; }

protected:
    // The point the page opens with (latitude, longitude).
    virtual void GetRecordPoint(double& latitude, double& longitude) const = 0;
    virtual void Commit(KXGuidanceCoordinator& coordinator) = 0;

private:
    struct Coordinate {
        UIStringInputField input;
        double minimum;
        double maximum;
        bool valid = false;
        double lastAccepted = 0.0;
        std::uint32_t delegate = UIHandlerKey::kNoHandle;
    };
    void Set(Coordinate& coordinate, double value);
    void ReportProblem();
    void OnLatitudeChange(UIStringChangeEvent* event);
    void OnLongitudeChange(UIStringChangeEvent* event);
    static double Read(const Coordinate& coordinate);

    bool m_problemShown = false;
    Coordinate m_latitude;
    Coordinate m_longitude;
};

// Point A of a straight track: the edit copy only while a complete line is
// being edited.
class KXEnterALatitudeAndLongitude : public KXEnterLatitudeLongitude {
public:
    static constexpr std::uint16_t kDataMask = 2197;
    explicit KXEnterALatitudeAndLongitude(UIHandlerRouter* router);

protected:
    void GetRecordPoint(double& latitude, double& longitude) const override;
    void Commit(KXGuidanceCoordinator& coordinator) override;
};

class KXEnterBLatitudeAndLongitude : public KXEnterLatitudeLongitude {
public:
    static constexpr std::uint16_t kDataMask = 2198;
    explicit KXEnterBLatitudeAndLongitude(UIHandlerRouter* router);

protected:
    void GetRecordPoint(double& latitude, double& longitude) const override;
    void Commit(KXGuidanceCoordinator& coordinator) override;
};

class KXEnterCenterPoint : public KXEnterLatitudeLongitude {
public:
    static constexpr std::uint16_t kDataMask = 2242;
    explicit KXEnterCenterPoint(UIHandlerRouter* router);

protected:
    void GetRecordPoint(double& latitude, double& longitude) const override;
    void Commit(KXGuidanceCoordinator& coordinator) override;
};

// A straight track given by point A and a heading (degrees); the input's
// limits keep the heading below a full turn.
class KXEnterHeading : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = 2259;
    static constexpr std::uint16_t kHeadingInput = 2271;

    explicit KXEnterHeading(UIHandlerRouter* router);

    void ShowPage() override;
    void AcceptEvent() override;
    double GetHeading() const { return m_heading.GetValueAsDouble(); }

private:
    UISimpleNumberInputField m_heading;
};

// The track shift: off, the small or the large shift, and the distance of
// the chosen one. Modes without shifts offer none, the curve modes no
// large shift.
class KXShiftTrack : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = 2505;
    static constexpr std::uint16_t kDistance = 2598;
    static constexpr std::uint16_t kDistanceUnit = 4394;
    static constexpr std::uint16_t kOff = 2579;
    static constexpr std::uint16_t kSmall = 2584;
    static constexpr std::uint16_t kLarge = 2589;
    static constexpr std::uint32_t kSmallRepresentation = 89;
    static constexpr std::uint32_t kLargeRepresentation = 90;
    // Mode classes: every choice, no large shift, none at all.
    static constexpr std::int32_t kAllShifts = 0;
    static constexpr std::int32_t kNoLargeShift = 1;
    static constexpr std::int32_t kNoShifts = 2;

    explicit KXShiftTrack(UIHandlerRouter* router);
    ~KXShiftTrack() override;

    void RefreshData() override;
    void InitializePage() override;
    void AcceptEvent() override;

    std::int32_t GetModeClass() const { return m_modeClass; }
    std::int32_t GetShiftState() const { return m_shiftState; }
    // Millimetres.
    double GetSmallShift() const { return m_smallShift; }
    double GetLargeShift() const { return m_largeShift; }

private:
    void Redraw();
    void OnSelectorChange(UINumberChangeEvent* event);
    void OnDistanceChange(UINumberChangeEvent* event);

    UINumberInputField m_distance;
    UICheckGroup m_selector;
    UIBooleanDisposition m_distanceEnable;
    UIIntegerDisposition m_modeClassDisposition;
    std::int32_t m_modeClass = kAllShifts;
    std::int32_t m_shiftState = 0;
    double m_smallShift = 0.0;
    double m_largeShift = 0.0;
    std::array<std::uint32_t, 4> m_delegates{};
};

// Asks before the selected track is deleted, naming it.
class KXDeleteTrack : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = 2311;
    static constexpr std::uint16_t kTrackName = 2359;

    explicit KXDeleteTrack(UIHandlerRouter* router);

    void ShowPage() override;
    void AcceptEvent() override;

private:
    UIStringField m_name;
};

// Asks whether a track of the same name is overwritten. Either answer ends
// the editing: the edit copies become the live records again, the wizard
// ends and the map page shows.
class KXOverWriteExistingTrack : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = 2351;

    explicit KXOverWriteExistingTrack(UIHandlerRouter* router);

    void AcceptEvent() override;
    void CancelEvent() override;

private:
    void EndEditing();
};

// Which adaptive curve data to clear; its two keys act as soon as they are
// pressed.
class KXClearAdaptiveCurveData : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = 4648;
    static constexpr std::uint16_t kClearCurrent = 4661;
    static constexpr std::uint16_t kClearAll = 4660;

    explicit KXClearAdaptiveCurveData(UIHandlerRouter* router);
    ~KXClearAdaptiveCurveData() override;

private:
    void OnKey(UIButtonActivationEvent* event);

    std::array<std::uint32_t, 2> m_delegates{};
};

// The first curve track settings page: smooth tight turns and the turn
// radius.
class KXCurveTrackSettings : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 2603;
    static constexpr std::uint16_t kSmoothTightTurns = 2611;
    static constexpr std::uint16_t kTurnRadius = 2626;
    static constexpr std::uint16_t kTurnRadiusUnit = 2629;
    static constexpr std::uint16_t kPicturePointer = 4639;
    static constexpr std::uint16_t kPicture = 4025;
    static constexpr std::uint32_t kTurnRadiusRepresentation = 161;

    explicit KXCurveTrackSettings(UIHandlerRouter* router);

    void ShowPage() override;
    void RefreshData() override;
    void InitializePage() override;

    bool IsSmoothTightTurnsChecked() const { return m_smoothTightTurns.IsChecked(); }
    // In millimetres; false while the input holds no value.
    bool GetTurnRadius(double& radius);

private:
    UICheckField m_smoothTightTurns;
    UINumberInputField m_turnRadius;
};

// The second page: repeat mode, recording mode and the door to clearing the
// adaptive curve data; accepting it commits both pages.
class KXCurveTrackSettings2 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 4619;
    static constexpr std::uint16_t kRepeatMode = 4623;
    static constexpr std::uint16_t kRecordingMode = 2634;
    static constexpr std::uint16_t kClearData = 4632;
    static constexpr std::uint16_t kHidden = 4637;

    explicit KXCurveTrackSettings2(UIHandlerRouter* router);
    ~KXCurveTrackSettings2() override;

    void RefreshData() override;
    void AcceptEvent() override;

    bool IsRepeatModeChecked() const { return m_repeatMode.IsChecked(); }
    std::uint32_t GetRecordingModeRow() const;

private:
    void OnClearData(UIButtonActivationEvent* event);

    UICheckField m_repeatMode;
    UIListField m_recordingMode;
    std::uint32_t m_clearDelegate = UIHandlerKey::kNoHandle;
};
