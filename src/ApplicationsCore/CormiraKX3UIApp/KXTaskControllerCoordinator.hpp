#pragma once

#include <memory>

#include "CormiraKX3UIApp/PageStandIns/KXTaskControllerWarning.hpp"

class IPCMessage;
class UIHandlerRouter;

// Task controller working sets on the pages. Not built yet beyond its
// warning page, whose list the UI coordinator empties.
class KXTaskControllerCoordinator {
public:
    explicit KXTaskControllerCoordinator(UIHandlerRouter* router);
    virtual ~KXTaskControllerCoordinator();
    KXTaskControllerCoordinator(const KXTaskControllerCoordinator&) = delete;
    KXTaskControllerCoordinator& operator=(const KXTaskControllerCoordinator&) = delete;

    int ProcessMessage(const IPCMessage& message);
    KXTaskControllerWarning& GetWarningPage() { return m_warning; }

private:
    UIHandlerRouter* m_router;
    KXTaskControllerWarning m_warning;
};
