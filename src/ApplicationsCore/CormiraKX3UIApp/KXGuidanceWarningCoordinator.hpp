#pragma once

#include <cstdint>

class UIHandlerRouter;

// The guidance warnings, not built yet.
class KXGuidanceWarningCoordinator {
public:
    explicit KXGuidanceWarningCoordinator(UIHandlerRouter* router);
    virtual ~KXGuidanceWarningCoordinator();
    KXGuidanceWarningCoordinator(const KXGuidanceWarningCoordinator&) = delete;
    KXGuidanceWarningCoordinator& operator=(const KXGuidanceWarningCoordinator&) = delete;

private:
    UIHandlerRouter* m_router;
};
