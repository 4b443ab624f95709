#pragma once

#include <cstdint>

#include "UISupport/UIEvents.hpp"
#include "CormiraKX3UIApp/Controls/KXInteractivePopupPage.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIPage.hpp"

// Stands in for the display application's home page: its mask, the run page
// and guidance settings buttons, the quick-change popups it owns and the
// task-data flag it keeps.
class KXCormiraMain : public UIPage {
public:
    static constexpr std::uint16_t kDataMask = 1251;
    static constexpr std::uint16_t kRunPageButton = 1438;
    static constexpr std::uint16_t kGuidanceSettingsButton = 3175;

    explicit KXCormiraMain(UIHandlerRouter* router);
    ~KXCormiraMain() override;

    void SetTaskDataReady(bool ready);
    bool IsTaskDataReady() const { return m_taskDataReady; }
    void UpdateTaskLine();
    // The task data went away with the apps data.
    void DropTaskData();

private:
    void OnRunPage(UIButtonActivationEvent* event);
    void OnGuidanceSettings(UIButtonActivationEvent* event);

    // Why a quick change cannot be made yet, with the setup wizard as the way
    // to put it right.
    KXInteractivePopupPage m_fieldQuickChange;
    KXInteractivePopupPage m_guidanceQuickChange;
    KXInteractivePopupPage m_widthQuickChange;
    KXInteractivePopupPage m_documentationQuickChange;
    bool m_taskDataReady = false;
    std::uint32_t m_runPageHandle = UIHandlerKey::kNoHandle;
    std::uint32_t m_guidanceSettingsHandle = UIHandlerKey::kNoHandle;
};
