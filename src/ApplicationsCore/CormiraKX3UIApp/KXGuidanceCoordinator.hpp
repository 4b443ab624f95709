#pragma once

#include <cstdint>

class IPCMessage;
class UIHandlerRouter;

// Guidance and steering on the pages. Not built yet: the business logic's
// reports are taken and show nothing, and no guidance line gives a
// reference point.
class KXGuidanceCoordinator {
public:
    struct ReferencePoint {
        double latitude = 0.0;
        double longitude = 0.0;
    };

    explicit KXGuidanceCoordinator(UIHandlerRouter* router);
    virtual ~KXGuidanceCoordinator();
    KXGuidanceCoordinator(const KXGuidanceCoordinator&) = delete;
    KXGuidanceCoordinator& operator=(const KXGuidanceCoordinator&) = delete;

    void Initialize();
    int ProcessMessage(const IPCMessage& message);
    void Refresh();
    void NotifyEasyStart(bool active);
    bool IsEasyStartNotified() const { return m_easyStart; }
    // The guidance message control's fade and exit-text timers.
    void StopMessageTimers();

    const ReferencePoint& GetReferencePoint() const { return m_reference; }
    void SetReferencePoint(const ReferencePoint& point) { m_reference = point; }

private:
    UIHandlerRouter* m_router;
    bool m_easyStart = false;
    ReferencePoint m_reference;
};
