#pragma once

#include <string>

#include "UISupport/UIGenericWarningPage.hpp"

// A warning that ends a data transfer: accepting or acknowledging it resets
// the transfer and brings the run page back.
class KXDataManagerWarningPage : public UIGenericWarningPage {
public:
    KXDataManagerWarningPage(UIHandlerRouter* router, const std::string& name, std::uint16_t firstText,
                             std::uint16_t secondText);

    void AcceptEvent() override;
    void ACKEvent() override;

private:
    void EndTransfer();
};
