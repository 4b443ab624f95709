#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIGenericWarningPage.hpp"

class KXDataManagerCoordinator;

// A warning that ends a data transfer: accepting or acknowledging it ends
// the transfer mode and returns to the run page. Each shows a code of its
// own, the status of the file-system service that brings it, so that an
// operator's report names what happened.
class KXDataManagerWarningPage : public UIGenericWarningPage {
public:
    KXDataManagerWarningPage(UIHandlerRouter* router, KXDataManagerCoordinator& data, const std::string& name,
                             std::uint16_t firstText, std::uint16_t secondText, std::uint16_t code);

    void AcceptEvent() override;
    void ACKEvent() override;

private:
    void EndTransfer();

    KXDataManagerCoordinator& m_data;
};
