#pragma once

#include <array>
#include <cstdint>

#include "CormiraKX3UIApp/Controls/KXInteractivePopupPage.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UIPage.hpp"
#include "UISupport/UIStringField.hpp"

// The display application's home page: the selected farm and field, the
// tracking mode or the current track, the current documentation task, and
// the nine buttons from which the operator reaches every other function. It
// owns the four popups that say a quick change needs a complete setup first.
class KXCormiraMain : public UIPage {
public:
    static constexpr std::uint16_t kDataMask = 1251;

    static constexpr std::uint16_t kDataManagementButton = 1427;
    static constexpr std::uint16_t kSetupWizardButton = 1566;
    static constexpr std::uint16_t kWidthQuickChangeButton = 7546;
    static constexpr std::uint16_t kFieldQuickChangeButton = 3171;
    static constexpr std::uint16_t kRunPageButton = 1438;
    static constexpr std::uint16_t kGuidanceSettingsButton = 3175;
    static constexpr std::uint16_t kGuidanceQuickChangeButton = 3169;
    static constexpr std::uint16_t kDiagnosticsButton = 4997;
    static constexpr std::uint16_t kDocumentationQuickChangeButton = 7214;

    static constexpr std::uint16_t kFarmLine = 1298;
    static constexpr std::uint16_t kFieldLine = 1299;
    static constexpr std::uint16_t kGuidanceLine = 2703;
    static constexpr std::uint16_t kTaskLine = 7220;

    // Fixed texts of the lines.
    static constexpr std::uint16_t kNoSetupText = 4426;
    static constexpr std::uint16_t kRowFinderText = 1943;
    static constexpr std::uint16_t kCurvedText = 1961;
    static constexpr std::uint16_t kNoTrackText = 4592;
    static constexpr std::uint16_t kNoGuidanceText = 1933;
    static constexpr std::uint16_t kNoTaskText = 7222;

    // The layout disposition's values: the setup complete or not.
    static constexpr std::int32_t kSetupIncomplete = 1;
    static constexpr std::int32_t kSetupComplete = 3;

    explicit KXCormiraMain(UIHandlerRouter* router);
    ~KXCormiraMain() override;

    void ShowPage() override;
    void HidePage() override;
    void RefreshData() override;

    void SetTaskDataReady(bool ready);
    bool IsTaskDataReady() const { return m_taskDataReady; }
    void UpdateTaskLine();
    // The task data went away with the apps data.
    void DropTaskData() { SetTaskDataReady(false); }

    // The guidance line's fixed text for a tracking mode and whether the
    // track is defined; 0xFFFF where the track's own name shows.
    static std::uint16_t GuidanceLineText(std::int32_t trackingMode, bool trackDefined);

private:
    void UpdateLayout();
    void UpdateFarmAndField();
    void UpdateGuidanceLine();

    void OnDataManagement(UIButtonActivationEvent* event);
    void OnSetupWizard(UIButtonActivationEvent* event);
    void OnWidthQuickChange(UIButtonActivationEvent* event);
    void OnFieldQuickChange(UIButtonActivationEvent* event);
    void OnRunPage(UIButtonActivationEvent* event);
    void OnGuidanceSettings(UIButtonActivationEvent* event);
    void OnGuidanceQuickChange(UIButtonActivationEvent* event);
    void OnDiagnostics(UIButtonActivationEvent* event);
    void OnDocumentationQuickChange(UIButtonActivationEvent* event);

    UIIntegerDisposition m_layout;
    // Why a quick change cannot be made yet, with the setup wizard as the way
    // to put it right.
    KXInteractivePopupPage m_fieldQuickChange;
    KXInteractivePopupPage m_guidanceQuickChange;
    KXInteractivePopupPage m_widthQuickChange;
    KXInteractivePopupPage m_documentationQuickChange;
    UIStringField m_farmLine{kFarmLine};
    UIStringField m_fieldLine{kFieldLine};
    UIStringField m_guidanceLine{kGuidanceLine};
    UIStringField m_taskLine{kTaskLine};
    bool m_taskDataReady = false;
    std::array<std::uint32_t, 9> m_handles{};
};
