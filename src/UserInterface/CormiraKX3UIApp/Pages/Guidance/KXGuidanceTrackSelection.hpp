#pragma once

#include <array>
#include <cstdint>

#include "BDC/BDC_NameIDPair.hpp"
#include "CormiraKX3UIApp/Controls/KXBDCListField.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXEasyStartPage.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UIListField.hpp"
#include "UISupport/UINumberField.hpp"
#include "UISupport/UISimpleNumberField.hpp"
#include "UISupport/UIStringField.hpp"

// The easy-start step where the operator chooses the tracking mode and, for
// the modes with stored tracks, the track: adds one by typing its name,
// edits or deletes it, and sees its reference point and details. Every
// choice goes to the business logic at once; the page shows what the
// guidance data model reports back. While steering is engaged or a curve is
// recorded nothing can be changed.
class KXGuidanceTrackSelection : public KXEasyStartPage {
public:
    static constexpr std::uint16_t kDataMask = 1601;
    static constexpr std::uint16_t kModeList = 1925;
    static constexpr std::uint16_t kTrackList = 2120;
    static constexpr std::uint16_t kTrackListText = 4408;
    static constexpr std::uint16_t kAddButton = 6747;
    static constexpr std::uint16_t kEditButton = 7086;
    static constexpr std::uint16_t kDeleteButton = 2398;
    static constexpr std::uint16_t kLatitude = 2136;
    static constexpr std::uint16_t kLongitude = 2139;
    static constexpr std::uint16_t kHeading = 2141;
    static constexpr std::uint16_t kHeadingUnit = 2274;
    static constexpr std::uint16_t kSpacing = 2131;
    static constexpr std::uint16_t kSpacingUnit = 2350;
    static constexpr std::uint16_t kCurveNumber = 2161;
    static constexpr std::uint16_t kDistance = 2130;
    static constexpr std::uint16_t kDistanceUnit = 2365;
    static constexpr std::uint16_t kEditPointer = 2386;
    static constexpr std::uint16_t kDeletePointer = 2383;
    static constexpr std::uint16_t kModePicturePointer = 1470;
    static constexpr std::uint16_t kHiddenAtStart = 7087;
    // Disposition values beside the tracking modes.
    static constexpr std::int32_t kLocked = 9;
    static constexpr std::int32_t kSelectionIncomplete = 10;
    // Track list entries before the tracks.
    static constexpr int kLeadingEntry = 0;
    static constexpr int kAddEntry = 1;

    explicit KXGuidanceTrackSelection(UIHandlerRouter* router);
    ~KXGuidanceTrackSelection() override;

    void ShowPage() override;
    void RefreshData() override;
    void InitializePage() override;
    void NextEvent() override;
    void CommitWizardValues() override {}

    void ReloadTracks();
    void ShowTrackDetails();
    void SelectModeRow();

    std::int32_t GetModeRow() const;
    BDC_NameIDPair GetSelectedTrack() const { return m_trackList.GetSelectedPair(); }
    BDC_ERID GetSelectedTrackId() const { return m_trackList.GetSelectedERID(); }
    std::int32_t GetSelectedTrackIndex() const { return m_trackList.GetSelectedIndex(); }
    bool IsLocked() const;
    bool IsSelectionComplete() const;
    KXBDCListField& GetTrackList() { return m_trackList; }
    UIListField& GetModeList() { return m_modeList; }
    UINumberField& GetSpacingField() { return m_spacing; }

private:
    std::int32_t SelectedRowMode() const;
    void UpdateDisposition();
    void UpdateHelpPage();
    void TrackChosen();
    void OnModeChosen(UINumberChangeEvent* event);
    void OnTrackChosen(UINumberChangeEvent* event);
    void OnNameTyped(UIStringChangeEvent* event);
    void OnEdit(UIButtonActivationEvent* event);
    void OnDelete(UIButtonActivationEvent* event);

    UIGenericPopupPage m_cannotDeletePopup;
    UIGenericPopupPage m_deleteDisabledPopup;
    UIGenericPopupPage m_deleteDisabledSteeringPopup;
    UIIntegerDisposition m_modeDisposition;
    UIListField m_modeList;
    KXBDCListField m_trackList;
    UIStringField m_latitude;
    UIStringField m_longitude;
    UINumberField m_heading;
    UINumberField m_spacing;
    UISimpleNumberField m_curveNumber;
    UINumberField m_distance;
    bool m_reloadPending = false;
    std::array<std::uint32_t, 5> m_delegates{};
};
