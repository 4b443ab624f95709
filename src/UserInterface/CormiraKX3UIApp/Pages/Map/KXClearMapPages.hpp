#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIPopupPage.hpp"
#include "UISupport/UIStringField.hpp"
#include "UISupport/UIWarningPage.hpp"

class UIButtonActivationEvent;
class UIHandlerRouter;
class UIPageEvent;

// The choice of which coverage maps to clear: the current field's, every
// field's, or every field's but the current one. Each choice closes this
// popup and opens its own confirmation.
class KXClearCoveragePopup : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = 6752;
    static constexpr std::uint16_t kClearFieldButton = 3635;
    static constexpr std::uint16_t kClearAllButton = 3631;
    static constexpr std::uint16_t kClearAllButCurrentButton = 3639;

    explicit KXClearCoveragePopup(UIHandlerRouter* router);
    ~KXClearCoveragePopup() override;

    UIGenericPopupPage& GetAllMapsPopup() { return m_allMaps; }
    UIGenericPopupPage& GetAllButCurrentPopup() { return m_allButCurrent; }

private:
    void OnChoice(UIButtonActivationEvent* event);
    void OnAllMapsAccepted(UIPageEvent* event);
    void OnAllButCurrentAccepted(UIPageEvent* event);

    UIGenericPopupPage m_allMaps;
    UIGenericPopupPage m_allButCurrent;
    std::array<std::uint32_t, 5> m_handles;
};

// Confirms clearing the current field's coverage map, naming the field.
class KXClearFieldMap : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = 3293;
    static constexpr std::uint16_t kFieldName = 4042;

    explicit KXClearFieldMap(UIHandlerRouter* router);

    void ShowPage() override;
    void AcceptEvent() override;
    const UIStringField& GetFieldName() const { return m_fieldName; }

private:
    UIStringField m_fieldName;
};

// The current field's coverage map is nearly or completely full; besides
// the acknowledgement it offers to clear that map.
class KXFieldCoverageMapWarning : public UIWarningPage {
public:
    static constexpr std::uint16_t kDataMask = 6738;
    static constexpr std::uint8_t kPriority = 64;
    static constexpr std::uint16_t kClearButton = 3635;
    static constexpr std::uint16_t kTitle = 6739;
    static constexpr std::uint16_t kText = 6740;

    KXFieldCoverageMapWarning(UIHandlerRouter* router, const std::string& name, std::uint16_t titleVariable,
                              std::uint16_t textVariable);
    ~KXFieldCoverageMapWarning() override;

    void ShowPage() override;
    void HidePage() override;

private:
    void OnClear(UIButtonActivationEvent* event);

    std::uint16_t m_titleVariable;
    std::uint16_t m_textVariable;
    UIStringField m_title;
    UIStringField m_text;
    std::uint32_t m_clearHandle = UIHandlerKey::kNoHandle;
};
