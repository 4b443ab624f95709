#pragma once

#include <cstdint>

class IPCMessage;
class UIHandlerRouter;

// Section control on the pages, not built yet.
class KXSwathControlCoordinator {
public:
    explicit KXSwathControlCoordinator(UIHandlerRouter* router);
    virtual ~KXSwathControlCoordinator();
    KXSwathControlCoordinator(const KXSwathControlCoordinator&) = delete;
    KXSwathControlCoordinator& operator=(const KXSwathControlCoordinator&) = delete;

    int ProcessMessage(const IPCMessage& message);
    void Refresh();
private:
    UIHandlerRouter* m_router;
};
