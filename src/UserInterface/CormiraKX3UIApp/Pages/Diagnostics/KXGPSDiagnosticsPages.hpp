#pragma once

#include <cstddef>

#include "CormiraKX3UIApp/Pages/Diagnostics/KXDiagnosticsFrame.hpp"
#include "CormiraKX3UIApp/Pages/Diagnostics/KXGPSDiagnosticsControls.hpp"

// The three GPS diagnostics pages: both receivers side by side, one control
// per receiver, refreshed every second while shown.
class KXGPSDiagnostics1 : public KXDiagnosticsFrame {
public:
    explicit KXGPSDiagnostics1(UIHandlerRouter* router);
    void Refresh() override;
    // The data model saw the receiver's signal change.
    void RefreshReceiver(std::size_t receiver);

private:
    KXGPSDiagnosticsControl1 m_receivers[2];
};

class KXGPSDiagnostics2 : public KXDiagnosticsFrame {
public:
    explicit KXGPSDiagnostics2(UIHandlerRouter* router);
    void Refresh() override;
    void InitializePage() override;

private:
    KXGPSDiagnosticsControl2 m_receivers[2];
};

class KXGPSDiagnostics3 : public KXDiagnosticsFrame {
public:
    explicit KXGPSDiagnostics3(UIHandlerRouter* router);
    void Refresh() override;

private:
    KXGPSDiagnosticsControl3 m_receivers[2];
};
