#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "CormiraKX3UIApp/Controls/KXBDCListField.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXMapControl.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXMapView.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXEasyStartPage.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UICheckField.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UINumberField.hpp"

// The step where the operator chooses client, farm and field, or works
// without a field. Typing a name into a list's new entry creates the
// client, farm or field; the manage entries open the clean-up lists. A
// small map shows the field's boundaries and the area the boundary
// recording task reports. Unlike the other steps every change is committed
// at once, and the chosen field is told to the boundary recording task once
// per change.
class KXField : public KXEasyStartPage {
public:
    static constexpr std::uint16_t kDataMask = 2758;
    static constexpr std::uint16_t kSelectAField = 3977;
    static constexpr std::uint16_t kClientList = 2806;
    static constexpr std::uint16_t kFarmList = 2807;
    static constexpr std::uint16_t kFieldList = 2811;
    static constexpr std::uint16_t kClientText = 4399;
    static constexpr std::uint16_t kFarmText = 4401;
    static constexpr std::uint16_t kFieldText = 4403;
    static constexpr std::uint16_t kArea = 2769;
    static constexpr std::uint16_t kAreaUnit = 2770;
    static constexpr std::uint16_t kMapPicture = 3466;
    static constexpr std::uint16_t kMapSize = 160;
    static constexpr std::uint16_t kBoundaryButton = 3198;
    static constexpr std::uint16_t kBoundaryPointer = 3189;
    static constexpr std::uint16_t kClearCoverageButton = 6744;
    static constexpr std::uint16_t kNextIndicator = 3188;
    static constexpr std::uint16_t kNextShown = 2176;
    static constexpr std::uint16_t kReportedMark = 4410;
    static constexpr std::uint16_t kCancelPointer = kx3::cormira::FieldCancelPointer.id;
    static constexpr std::uint16_t kCancelKey = kx3::cormira::EasyStartCancelKey.id;
    static constexpr std::uint16_t kManageEntry = 7228;
    static constexpr std::uint8_t kManageIndex = 254;
    static constexpr std::uint32_t kMapLayers = 0x4C00;

    enum State : std::int32_t {
        kLocked = 0,
        kNoFieldWanted = 1,
        kNoClient = 2,
        kNoFarm = 3,
        kNoField = 4,
        kFieldChosen = 5,
        kFieldReported = 6,
    };

    explicit KXField(UIHandlerRouter* router);
    ~KXField() override;

    void ShowPage() override;
    void RefreshData() override;
    void InitializePage() override;
    void NextEvent() override;
    void CommitWizardValues() override;
    // The basic setup: select a field, and a client, farm and field named
    // "xxxx" (found or made); false when the page is locked or a list is
    // full.
    bool CommitBasicWizardValues();
    // The boundary recording task reported the field's area in acres.
    void UpdateFieldArea(double acres);
    // The task announced itself: it learns the chosen field again.
    void ForceFieldNotification();
    // The setup coordinator asks for the lists to be read again.
    void Refresh()
    {
        ++m_refreshRequests;
        RequestRefresh(false);
    }
    int GetRefreshRequests() const { return m_refreshRequests; }

    void LoadField();
    void Update();
    State GetState() const { return m_state; }
    // 0 hidden (easy start), 1 shows the popup, 2 goes on to recording.
    int GetBoundaryOffer() const;
    bool IsSelectAField() const { return m_selectAField.IsChecked(); }
    KXBDCListField& GetClientList() { return m_clientList; }
    KXBDCListField& GetFarmList() { return m_farmList; }
    KXBDCListField& GetFieldList() { return m_fieldList; }
    KXMapView& GetMapView() { return m_mapView; }
    const MapViewState& GetMapViewState() const { return m_mapViewState; }
    KXMapControl& GetMapControl() { return m_mapControl; }
    // The field the boundary recording task was last told, by any page.
    static const BDC_ERID& GetLastSentField() { return s_lastSentField; }
    static void ForgetLastSentField() { s_lastSentField = BDC_ERID(); }

    // The chosen client, farm and field, as the commit sends them.
    BDC_ERID client, farm, field;

private:
    static bool IsChosen(const KXBDCListField& list) { return list.GetSelectedIndex() > 0; }
    bool IsIgnoredPick(const KXBDCListField& list, int last) const;
    bool MayGoOn() const;
    bool IsLocked() const;
    State ComputeState() const;
    void FillClients(const BDC_ERID& client, const BDC_ERID& farm, const BDC_ERID& field);
    void FillFarms(const BDC_ERID& farm, const BDC_ERID& field);
    void FillFields(const BDC_ERID& field);
    void TakeSelections();
    void Notify();
    void MoveFocus();
    void RedrawMap();
    void AskAboutCoverage();
    // The cancel key shown, or left out while the coverage question is open.
    void OfferCancel(bool offered);
    void ResetBoundaryAcknowledgement();
    bool OfferBasicName(KXBDCListField& list, const char* failure);

    void OnSelectAField(UINumberChangeEvent* event);
    void OnClientChosen(UINumberChangeEvent* event);
    void OnFarmChosen(UINumberChangeEvent* event);
    void OnFieldChosen(UINumberChangeEvent* event);
    void OnClientTyped(UIStringChangeEvent* event);
    void OnFarmTyped(UIStringChangeEvent* event);
    void OnFieldTyped(UIStringChangeEvent* event);
    void ClientTyped(const std::string& name);
    void FarmTyped(const std::string& name);
    // False when nothing changed.
    bool FieldTyped(const std::string& name);
    void OnBoundaryButton(UIButtonActivationEvent* event);
    void OnClearCoverageButton(UIButtonActivationEvent* event);
    void OnKeepCoverage(UIPageEvent* event);
    void OnClearCoverage(UIPageEvent* event);

    UICheckField m_selectAField;
    KXBDCListField m_clientList;
    KXBDCListField m_farmList;
    KXBDCListField m_fieldList;
    UINumberField m_area;
    // The view makes the map the control finds by name, so it comes first.
    KXMapView m_mapView;
    MapViewState m_mapViewState;
    KXMapControl m_mapControl;
    UIGenericPopupPage m_boundaryPopup;
    UIGenericPopupPage m_clearCoveragePopup;
    UIIntegerDisposition m_stateDisposition{kNoFieldWanted};
    std::array<UIBooleanDisposition, 3> m_manageDispositions;
    State m_state = kNoFieldWanted;
    int m_lastClient = 0;
    int m_lastFarm = 0;
    int m_lastField = 0;
    // The area last reported; 0 until a report.
    double m_areaAcres = 0.0;
    bool m_mapRefreshPending = false;
    bool m_forcedNotification = false;
    int m_refreshRequests = 0;
    std::array<std::uint32_t, 12> m_delegates{};

    static BDC_ERID s_lastSentField;
};
