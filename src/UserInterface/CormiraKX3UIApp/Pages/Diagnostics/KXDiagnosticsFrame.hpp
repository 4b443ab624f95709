#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIPage.hpp"

class UIButtonActivationEvent;
class UIStringField;

// What every diagnostics page shares: the home button that leaves for the
// main page, the buttons that lead to the neighbouring pages, the objects
// the page enables, disables or shows once, and a refresh on show and on
// every tick of its timer while it is shown. A page that counts as the
// one to show again records its index in the diagnostics coordinator.
class KXDiagnosticsFrame : public UIPage {
public:
    static constexpr std::uint16_t kHomeButton = 4991;
    static constexpr std::int32_t kNoIndex = -1;

    struct Navigation {
        std::uint16_t button;
        const char* pageName;
    };
    struct Layout {
        std::uint32_t timerMs;
        std::int32_t pageIndex;
        std::initializer_list<Navigation> navigation;
        std::initializer_list<std::uint16_t> disabled;
        std::initializer_list<std::uint16_t> shown;
    };

    KXDiagnosticsFrame(UIHandlerRouter* router, std::uint16_t dataMask, const std::string& name, const Layout& layout);
    ~KXDiagnosticsFrame() override;

    void ShowPage() override;
    void OnTimer() override;
    // Places the current values in the page's fields.
    virtual void Refresh() = 0;

    // A field of the pool shows either a text or a string variable: a
    // cleared text field shows "-----", a cleared variable field the empty
    // variable. A text leaves any variable the field showed before.
    static void ClearText(UIStringField& field);
    static void ClearVariable(UIStringField& field);
    static void ShowText(UIStringField& field, const std::string& text);
    // Numbers with units can be drawn only once the terminal's language and
    // unit system are known; until then such fields wait for a refresh.
    static bool UnitsKnown();

private:
    void OnHome(UIButtonActivationEvent* event);
    void OnNavigation(UIButtonActivationEvent* event);

    std::int32_t m_pageIndex;
    std::vector<Navigation> m_navigation;
    std::vector<std::uint32_t> m_handles;
};
