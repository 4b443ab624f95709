#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CormiraKX3UIApp/Pages/Home/KXScrollBarLicenseAgreement.hpp"
#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UICheckField.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIWarningPage.hpp"

// The end-user agreement: a warning of the highest priority over everything
// else, whose text of three pages scrolls. The operator accepts it until the
// next start, or ticks the box and accepts it for good (after the
// confirmation), or declines it.
class KXSoftwareLicenseAgreement : public UIWarningPage {
public:
    static constexpr std::uint16_t kDataMask = 5725;
    static constexpr std::uint16_t kAcceptForGoodButton = 7883;
    static constexpr std::uint16_t kAcceptUntilRestartButton = 5753;
    static constexpr std::uint16_t kDeclineButton = 5752;
    static constexpr std::uint16_t kNextPageButton = 7895;
    static constexpr std::uint16_t kPreviousPageButton = 7880;
    static constexpr std::uint16_t kAgreeBox = 5749;
    static constexpr std::uint16_t kTextPointer = 7867;
    static constexpr std::int32_t kPageCount = 3;
    static constexpr std::array<std::uint16_t, kPageCount> kTextObjects = {7884, 7869, 7896};
    static constexpr std::array<KXScrollBarLicenseAgreement::Objects, kPageCount> kScrollers = {{
        {7885, 7886, 7888, 7891, 7889, 7890},
        {7870, 7871, 7873, 7878, 7874, 7876},
        {7897, 7898, 7900, 7903, 7901, 7902},
    }};

    explicit KXSoftwareLicenseAgreement(UIHandlerRouter* router);
    ~KXSoftwareLicenseAgreement() override;

    void ShowPage() override;
    void InitializePage() override;

    virtual void SetObjectEnabled(std::uint16_t object, bool enabled);
    virtual void SetTextObject(std::uint16_t object);
    virtual void ConfirmAcceptance();
    virtual void AcceptUntilRestart();
    virtual void Decline();

    void ShowTextPage(std::int32_t page);
    std::int32_t GetTextPage() const { return m_textPage; }
    bool IsAgreeBoxTicked() const { return m_agreeBox.IsChecked(); }
    KXScrollBarLicenseAgreement& GetScroller(std::int32_t page) { return *m_scrollers.at(std::size_t(page - 1)); }

private:
    void OnAcceptForGood(UIButtonActivationEvent* event);
    void OnAcceptUntilRestart(UIButtonActivationEvent* event);
    void OnDecline(UIButtonActivationEvent* event);
    void OnNextPage(UIButtonActivationEvent* event);
    void OnPreviousPage(UIButtonActivationEvent* event);
    void OnAgreeBox(UINumberChangeEvent* event);
    // Every text to its top, in the display's language.
    void ResetScrollers();

    std::vector<std::unique_ptr<KXScrollBarLicenseAgreement>> m_scrollers;
    UICheckField m_agreeBox;
    std::int32_t m_textPage = 1;
    // The language the texts were last put at their tops in.
    std::string m_scrolledLanguage;
    UIBooleanDisposition m_accept;
    std::array<std::uint32_t, 6> m_handles{};
};
