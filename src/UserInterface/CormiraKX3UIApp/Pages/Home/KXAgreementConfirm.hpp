#pragma once

#include <array>
#include <cstdint>

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIWarningPage.hpp"

// The confirmation that the end-user agreement is accepted for good: yes
// stores it and shows the main page; no goes back to the agreement as it was.
class KXAgreementConfirm : public UIWarningPage {
public:
    static constexpr std::uint16_t kDataMask = 6729;
    static constexpr std::uint16_t kConfirmButton = 5734;
    static constexpr std::uint16_t kBackButton = 5761;

    explicit KXAgreementConfirm(UIHandlerRouter* router);
    ~KXAgreementConfirm() override;

    void ShowPage() override;

private:
    void OnConfirm(UIButtonActivationEvent* event);
    void OnBack(UIButtonActivationEvent* event);

    std::array<std::uint32_t, 2> m_handles{};
};
