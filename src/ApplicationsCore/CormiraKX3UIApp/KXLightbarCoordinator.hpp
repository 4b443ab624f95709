#pragma once

#include <cstdint>

class IPCMessage;
class UIHandlerRouter;

// The on-screen and external lightbar and its settings pages, not built yet.
class KXLightbarCoordinator {
public:
    explicit KXLightbarCoordinator(UIHandlerRouter* router);
    virtual ~KXLightbarCoordinator();
    KXLightbarCoordinator(const KXLightbarCoordinator&) = delete;
    KXLightbarCoordinator& operator=(const KXLightbarCoordinator&) = delete;

    int ProcessMessage(const IPCMessage& message);
    void Refresh();
private:
    UIHandlerRouter* m_router;
};
