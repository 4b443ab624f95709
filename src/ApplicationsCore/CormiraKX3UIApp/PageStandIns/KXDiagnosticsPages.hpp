#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIPage.hpp"

// Stands in for a diagnostics page until the pages are built: its mask and
// name, the diagnostics coordinator's current page set to its type when it
// is shown, and the refreshes other parts ask of it counted.
class KXDiagnosticsPage : public UIPage {
public:
    KXDiagnosticsPage(UIHandlerRouter* router, std::uint16_t dataMask, const std::string& name, std::uint32_t type);

    void ShowPage() override;
    std::uint32_t GetPageType() const { return m_type; }
    void Refresh();
    int GetRefreshes() const { return m_refreshes; }

private:
    std::uint32_t m_type;
    int m_refreshes = 0;
};

// The GPS page refreshes the section of one receiver: 0 the machine's, 1
// the implement's.
class KXGPSDiagnostics1 : public KXDiagnosticsPage {
public:
    explicit KXGPSDiagnostics1(UIHandlerRouter* router);
    void RefreshReceiver(std::size_t receiver);
    int GetReceiverRefreshes(std::size_t receiver) const { return m_receiverRefreshes[receiver < 2 ? receiver : 0]; }

private:
    int m_receiverRefreshes[2] = {0, 0};
};
