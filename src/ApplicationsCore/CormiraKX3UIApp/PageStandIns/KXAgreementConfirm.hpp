#pragma once

#include <cstdint>

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIWarningPage.hpp"

// Stands in for the confirmation of the agreement: its button stores the
// acceptance for good.
class KXAgreementConfirm : public UIWarningPage {
public:
    static constexpr std::uint16_t kDataMask = 6729;
    static constexpr std::uint16_t kConfirmButton = 5734;

    explicit KXAgreementConfirm(UIHandlerRouter* router);
    ~KXAgreementConfirm() override;

    void ShowPage() override;

private:
    void OnConfirm(UIButtonActivationEvent* event);

    std::uint32_t m_confirmHandle = UIHandlerKey::kNoHandle;
};
