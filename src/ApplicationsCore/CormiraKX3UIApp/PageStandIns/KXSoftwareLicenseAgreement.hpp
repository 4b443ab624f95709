#pragma once

#include <cstdint>

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIWarningPage.hpp"

// Stands in for the end-user agreement: a warning of the highest priority
// over everything else, whose accept button asks for the confirmation.
class KXSoftwareLicenseAgreement : public UIWarningPage {
public:
    static constexpr std::uint16_t kDataMask = 5725;
    static constexpr std::uint16_t kAcceptButton = 7883;

    explicit KXSoftwareLicenseAgreement(UIHandlerRouter* router);
    ~KXSoftwareLicenseAgreement() override;

    void ShowPage() override;

private:
    void OnAccept(UIButtonActivationEvent* event);

    std::uint32_t m_acceptHandle = UIHandlerKey::kNoHandle;
};
