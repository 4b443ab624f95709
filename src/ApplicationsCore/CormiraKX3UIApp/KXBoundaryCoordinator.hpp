#pragma once

#include <cstdint>

class IPCMessage;
class UIHandlerRouter;

// Field boundaries on the pages: recording them, their offsets and interiors.
// Its pages are not built yet; what the boundary task reports is taken and
// shows nothing.
class KXBoundaryCoordinator {
public:
    explicit KXBoundaryCoordinator(UIHandlerRouter* router);
    virtual ~KXBoundaryCoordinator();
    KXBoundaryCoordinator(const KXBoundaryCoordinator&) = delete;
    KXBoundaryCoordinator& operator=(const KXBoundaryCoordinator&) = delete;

    int ProcessMessage(const IPCMessage& message);
    void RefreshPage();
private:
    UIHandlerRouter* m_router;
};
