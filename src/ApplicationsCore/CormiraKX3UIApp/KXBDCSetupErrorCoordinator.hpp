#pragma once

#include <cstdint>

class IPCMessage;
class UIHandlerRouter;

// The setup data errors and the file system's reports on them, not built
// yet.
class KXBDCSetupErrorCoordinator {
public:
    explicit KXBDCSetupErrorCoordinator(UIHandlerRouter* router);
    virtual ~KXBDCSetupErrorCoordinator();
    KXBDCSetupErrorCoordinator(const KXBDCSetupErrorCoordinator&) = delete;
    KXBDCSetupErrorCoordinator& operator=(const KXBDCSetupErrorCoordinator&) = delete;

    int ProcessMessage(const IPCMessage& message);
    void ClearStatusFlags();
private:
    UIHandlerRouter* m_router;
};
