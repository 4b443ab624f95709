#include "CormiraKX3UIApp/Pages/Home/KXSoftwareLicenseAgreement.hpp"

#include "CormiraKX3UIApp/Coordinators/KXGeneralCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIGlobals.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::uint16_t kNoObject = 0xFFFF;

bool Released(const UIButtonActivationEvent* event) { return event->GetKeyActivationCode() == 0; }

}  // namespace

KXSoftwareLicenseAgreement::KXSoftwareLicenseAgreement(UIHandlerRouter* router)
    : UIWarningPage(router, kDataMask, "KXSoftwareLicenseAgreement", 255, kNoObject, kNoObject, kNoObject, kNoObject,
                    1010, 1002, ""),
      m_agreeBox(*router, kAgreeBox)
{
    m_handles.fill(UIHandlerKey::kNoHandle);
    SetHelpKeyPointer(kx3::cormira::AgreementHelpKeyPointer.id);
    const std::uint16_t page = GetPageHandle();
    m_handles = {
        router->AddHandler(this, &KXSoftwareLicenseAgreement::OnAcceptForGood, kAcceptForGoodButton, page),
        router->AddHandler(this, &KXSoftwareLicenseAgreement::OnAcceptUntilRestart, kAcceptUntilRestartButton, page),
        router->AddHandler(this, &KXSoftwareLicenseAgreement::OnDecline, kDeclineButton, page),
        router->AddHandler(this, &KXSoftwareLicenseAgreement::OnNextPage, kNextPageButton, page),
        router->AddHandler(this, &KXSoftwareLicenseAgreement::OnPreviousPage, kPreviousPageButton, page),
        router->AddHandler(this, &KXSoftwareLicenseAgreement::OnAgreeBox, kAgreeBox, page),
    };
    for (const KXScrollBarLicenseAgreement::Objects& objects : kScrollers)
        m_scrollers.push_back(std::make_unique<KXScrollBarLicenseAgreement>(router, objects, page));
    m_accept.AddEnableObject(true, kAcceptForGoodButton);
    m_accept.AddDisableObject(true, kAcceptUntilRestartButton);
    m_accept.AddEnableObject(false, kAcceptUntilRestartButton);
    m_accept.AddDisableObject(false, kAcceptForGoodButton);
    m_accept.SetValue(false);
    ShowTextPage(1);
}

KXSoftwareLicenseAgreement::~KXSoftwareLicenseAgreement()
{
    for (std::uint32_t handle : m_handles)
        GetRouter()->RemoveHandler(handle);
}

void KXSoftwareLicenseAgreement::ShowPage()
{
    // The mask may not hold its buttons and box itself (see the pool).
    UIManager::ChangeNumericValueShort(kx3::cormira::AgreementControlsPointer.id, kx3::cormira::AgreementControls.id);
    SetTextObject(kTextObjects[std::size_t(m_textPage - 1)]);
    // Every showing starts each text at its top.
    ResetScrollers();
    UIWarningPage::ShowPage();
}

// While the page is shown, the settings event also comes whenever the
// terminal repeats its Language command for another node that asked for it;
// only a new language, whose texts have other heights, moves the operator's
// place then.
void KXSoftwareLicenseAgreement::InitializePage()
{
    if (UIGetGlobalLanguage() != m_scrolledLanguage)
        ResetScrollers();
}

void KXSoftwareLicenseAgreement::ResetScrollers()
{
    m_scrolledLanguage = UIGetGlobalLanguage();
    for (const auto& scroller : m_scrollers)
        scroller->SetPage(m_textPage);
}

void KXSoftwareLicenseAgreement::SetObjectEnabled(std::uint16_t object, bool enabled)
{
    UIManager::EnableDisableObject(object, enabled);
}

void KXSoftwareLicenseAgreement::SetTextObject(std::uint16_t object)
{
    UIManager::ChangeNumericValueShort(kTextPointer, object);
}

void KXSoftwareLicenseAgreement::ConfirmAcceptance() { MaskManagerShowWarning("KXAgreementConfirm"); }

void KXSoftwareLicenseAgreement::AcceptUntilRestart()
{
    Close();
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetGeneralCoordinator().AcceptAgreementUntilRestart();
}

void KXSoftwareLicenseAgreement::Decline()
{
    Close();
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetGeneralCoordinator().DeclineAgreement();
}

void KXSoftwareLicenseAgreement::ShowTextPage(std::int32_t page)
{
    std::uint16_t text = kNoObject;
    if (page >= 1 && page <= kPageCount) {
        SetObjectEnabled(kPreviousPageButton, page != 1);
        text = kTextObjects[std::size_t(page - 1)];
    }
    ResetScrollers();
    SetTextObject(text);
}

void KXSoftwareLicenseAgreement::OnAcceptForGood(UIButtonActivationEvent* event)
{
    if (Released(event) && m_agreeBox.IsChecked())
        ConfirmAcceptance();
}

void KXSoftwareLicenseAgreement::OnAcceptUntilRestart(UIButtonActivationEvent* event)
{
    if (Released(event) && !m_agreeBox.IsChecked())
        AcceptUntilRestart();
}

void KXSoftwareLicenseAgreement::OnDecline(UIButtonActivationEvent* event)
{
    if (Released(event))
        Decline();
}

void KXSoftwareLicenseAgreement::OnNextPage(UIButtonActivationEvent* event)
{
    if (Released(event) && m_textPage < kPageCount)
        ++m_textPage;
    ShowTextPage(m_textPage);
}

void KXSoftwareLicenseAgreement::OnPreviousPage(UIButtonActivationEvent* event)
{
    if (Released(event) && m_textPage > 1)
        --m_textPage;
    ShowTextPage(m_textPage);
}

void KXSoftwareLicenseAgreement::OnAgreeBox(UINumberChangeEvent* event)
{
    // The event's own value: the box's handler may not have run yet.
    m_accept.SetValue(event->GetValue() != 0);
}
