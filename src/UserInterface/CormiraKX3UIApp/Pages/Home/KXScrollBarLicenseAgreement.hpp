#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIScrollBar.hpp"

class UIHandlerRouter;

// Scrolls one page of the end-user agreement: the text object moves up
// inside its container in steps of one window's worth, the thumb follows,
// and the up and down buttons are enabled while there is somewhere to go.
class KXScrollBarLicenseAgreement {
public:
    static constexpr int kStep = 257;
    static constexpr int kMaxSteps = 37;
    static constexpr int kWindowHeight = 285;
    static constexpr int kTrackHeight = 165;
    // The height every page has in a language the table does not know.
    static constexpr int kUnknownLanguageHeight = 9900;

    struct Objects {
        std::uint16_t container, text, track, thumb, up, down;
    };

    KXScrollBarLicenseAgreement(UIHandlerRouter* router, const Objects& objects, std::uint16_t pageHandle);
    virtual ~KXScrollBarLicenseAgreement();
    KXScrollBarLicenseAgreement(const KXScrollBarLicenseAgreement&) = delete;
    KXScrollBarLicenseAgreement& operator=(const KXScrollBarLicenseAgreement&) = delete;

    virtual void SetObjectEnabled(std::uint16_t object, bool enabled);
    virtual void Redraw();

    // The height of a text page (1 to 3) in a display language.
    static int TextHeight(const std::string& language, std::int32_t page);
    // To the top of the text page's height in the display's language.
    void SetPage(std::int32_t page);
    void SetTextHeight(int height);

    int GetOffset() const { return m_offset; }
    int GetMaximumOffset() const { return m_maximumOffset; }
    int GetTotalHeight() const { return m_totalHeight; }
    bool IsUpEnabled() const { return m_upEnabled; }
    bool IsDownEnabled() const { return m_downEnabled; }

private:
    void OnUp(UIButtonActivationEvent* event);
    void OnDown(UIButtonActivationEvent* event);
    void ApplyButtonStates();

    UIHandlerRouter* m_router;
    Objects m_objects;
    std::uint16_t m_pageHandle;
    bool m_upEnabled = false;
    bool m_downEnabled = true;
    int m_totalHeight = 0;
    int m_maximumOffset = 0;
    int m_offset = 0;
    UIScrollBar m_scrollBar;
    std::uint32_t m_upHandle = UIHandlerKey::kNoHandle;
    std::uint32_t m_downHandle = UIHandlerKey::kNoHandle;
};
