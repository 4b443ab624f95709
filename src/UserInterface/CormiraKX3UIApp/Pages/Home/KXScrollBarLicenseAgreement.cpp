#include "CormiraKX3UIApp/Pages/Home/KXScrollBarLicenseAgreement.hpp"

#include <array>
#include <string_view>

#include "UISupport/UIGlobals.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

struct LanguageHeights {
    std::string_view code;
    std::array<int, 3> pages;
};

// The agreement's three texts as each translation sets them.
constexpr LanguageHeights kHeights[] = {
    {"en", {4164, 5928, 5640}}, {"fr", {4428, 5928, 5640}}, {"de", {4848, 5928, 5640}}, {"nl", {4572, 5928, 5640}},
    {"es", {4272, 5928, 5640}}, {"da", {4164, 5928, 5640}}, {"it", {4392, 5928, 5640}}, {"bg", {4836, 5928, 5640}},
    {"cs", {3984, 5928, 5640}}, {"el", {4872, 5928, 5640}}, {"et", {3828, 5928, 5640}}, {"fi", {4248, 5928, 5640}},
    {"hr", {3984, 5928, 5640}}, {"hu", {4224, 5928, 5640}}, {"is", {3948, 5928, 5640}}, {"lt", {4020, 5928, 5640}},
    {"lv", {4140, 5928, 5640}}, {"no", {4092, 5928, 5640}}, {"pl", {4824, 5928, 5640}}, {"pt", {4428, 5928, 5640}},
    {"ro", {3948, 5928, 5640}}, {"ru", {4776, 5928, 5640}}, {"sk", {3900, 5928, 5640}}, {"sl", {3852, 5928, 5640}},
    {"sr", {3960, 5928, 5640}}, {"sv", {4236, 5928, 5640}}, {"tr", {3948, 5928, 5640}},
};

// The height a scroller starts with, before its first page is set.
constexpr int kFirstHeight = 4164;

}  // namespace

KXScrollBarLicenseAgreement::KXScrollBarLicenseAgreement(UIHandlerRouter* router, const Objects& objects,
                                                         std::uint16_t pageHandle)
    : m_router(router),
      m_objects(objects),
      m_pageHandle(pageHandle),
      m_scrollBar(objects.track, kTrackHeight, objects.thumb, true)
{
    if (m_router != nullptr) {
        m_upHandle = m_router->AddHandler(this, &KXScrollBarLicenseAgreement::OnUp, m_objects.up, m_pageHandle);
        m_downHandle = m_router->AddHandler(this, &KXScrollBarLicenseAgreement::OnDown, m_objects.down, m_pageHandle);
    }
    SetTextHeight(kFirstHeight);
}

KXScrollBarLicenseAgreement::~KXScrollBarLicenseAgreement()
{
    if (m_router == nullptr)
        return;
    m_router->RemoveHandler(m_upHandle);
    m_router->RemoveHandler(m_downHandle);
}

void KXScrollBarLicenseAgreement::SetObjectEnabled(std::uint16_t object, bool enabled)
{
    UIManager::EnableDisableObject(object, enabled);
}

int KXScrollBarLicenseAgreement::TextHeight(const std::string& language, std::int32_t page)
{
    for (const LanguageHeights& entry : kHeights)
        if (entry.code == language)
            return page >= 1 && page <= 3 ? entry.pages[static_cast<std::size_t>(page - 1)] : kUnknownLanguageHeight;
    return kUnknownLanguageHeight;
}

void KXScrollBarLicenseAgreement::SetPage(std::int32_t page) { SetTextHeight(TextHeight(UIGetGlobalLanguage(), page)); }

void KXScrollBarLicenseAgreement::SetTextHeight(int height)
{
    const int steps = (height + 114) / kStep;
    m_maximumOffset = steps > kMaxSteps ? kMaxSteps * kStep : steps * kStep;
    m_totalHeight = m_maximumOffset + kWindowHeight;
    m_upEnabled = false;
    m_downEnabled = true;
    m_offset = 0;
    ApplyButtonStates();
    Redraw();
}

void KXScrollBarLicenseAgreement::Redraw()
{
    UIManager::ChangeChildPosition(m_objects.container, m_objects.text, 0, static_cast<std::uint16_t>(-m_offset));
    m_scrollBar.Update(m_offset, m_totalHeight, kWindowHeight);
}

void KXScrollBarLicenseAgreement::ApplyButtonStates()
{
    SetObjectEnabled(m_objects.up, m_upEnabled);
    SetObjectEnabled(m_objects.down, m_downEnabled);
}

void KXScrollBarLicenseAgreement::OnUp(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    m_offset -= kStep;
    if (m_offset <= 0) {
        m_offset = 0;
        m_upEnabled = false;
    } else {
        m_downEnabled = true;
    }
    Redraw();
    ApplyButtonStates();
}

void KXScrollBarLicenseAgreement::OnDown(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    if (m_offset + kStep < m_maximumOffset) {
        m_offset += kStep;
        m_upEnabled = true;
    } else {
        m_offset = m_maximumOffset;
        m_downEnabled = false;
    }
    Redraw();
    ApplyButtonStates();
}
