#pragma once

#include <cstdint>

class IPCMessage;
class UIHandlerRouter;

// The run page's guidance soft keys and their track-mode handlers. Not built
// yet: it takes no message and keeps only the guidance GPS state it is told.
class KXHomePageSoftKeyMask {
public:
    explicit KXHomePageSoftKeyMask(UIHandlerRouter* router);
    virtual ~KXHomePageSoftKeyMask();
    KXHomePageSoftKeyMask(const KXHomePageSoftKeyMask&) = delete;
    KXHomePageSoftKeyMask& operator=(const KXHomePageSoftKeyMask&) = delete;

    // True when it took the message.
    bool ProcessMessage(const IPCMessage& message);
    void SetGuidanceGPSState(std::int32_t state) { m_gpsState = state; }
    std::int32_t GetGuidanceGPSState() const { return m_gpsState; }
    std::uint32_t GetMessagesOffered() const { return m_offered; }

private:
    UIHandlerRouter* m_router;
    std::int32_t m_gpsState = 0;
    std::uint32_t m_offered = 0;
};
