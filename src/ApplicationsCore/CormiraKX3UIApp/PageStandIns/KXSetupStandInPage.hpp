#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIWizardPage.hpp"

// What the setup coordinator's stand-in wizard pages share until the pages
// are built: a refresh that counts the coordinator's requests, and whether
// the page accepts its values.
class KXSetupStandInPage : public UIWizardPage {
public:
    KXSetupStandInPage(UIHandlerRouter* router, std::uint16_t dataMaskId, const std::string& name)
        : UIWizardPage(router, dataMaskId, name, name + "Help")
    {
    }

    void Refresh()
    {
        ++m_refreshRequests;
        RequestRefresh(false);
    }
    int GetRefreshRequests() const { return m_refreshRequests; }
    bool AcceptsValues() const { return m_accepts; }
    void SetAcceptsValues(bool accepts) { m_accepts = accepts; }

private:
    int m_refreshRequests = 0;
    bool m_accepts = true;
};
