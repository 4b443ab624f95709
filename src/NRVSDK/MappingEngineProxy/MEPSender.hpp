#pragma once

#include "MappingEngineProxy/MapEngineRecords.hpp"

#include <cstdint>

class SemaphoreBase;

// The transport between every task and the map engine: the two queues, the
// three locks and the bulk data area, all made once at cold boot. It holds no
// thread; each caller sends and, for the commands with a reply, waits in its
// own thread.
class MEPSender {
public:
    static constexpr const char* kRequestQueue = "Proxy2MEQ";
    static constexpr const char* kReplyQueue = "ME2ProxyQ";
    static constexpr const char* kLockName = "MEPLockSem";
    static constexpr const char* kSharedDataLockName = "MEPSharedDataSem";
    static constexpr const char* kLayerNameLockName = "MEPLayerNameSem";
    static constexpr const char* kSharedRegionName = "MEPShared";
    static constexpr std::uint32_t kSharedRegionSize = 0x104000;
    static constexpr std::uint32_t kQueueDepth = 50;
    // Status bits only the proxy sets.
    static constexpr std::uint32_t kSendFailed = 0x1;
    static constexpr std::uint32_t kNoQueue = 0x2;

    MEPSender() = default;
    virtual ~MEPSender() = default;

    // Creates whatever does not exist yet; a second call keeps the first.
    static void Initialize();
    static void Shutdown();
    // The reply is preset (status 0, command 70, result 1); true when its
    // status is 0 at the end.
    static bool SendMessage(const MapEngineRequest& request, MapEngineReply& reply);
    static std::uint32_t NextMessageNumber();

    // Null before Initialize and after Shutdown.
    static SemaphoreBase* Lock();
    static SemaphoreBase* SharedDataLock();
    static SemaphoreBase* LayerNameLock();
    static void* SharedData();

    // Told by the engine: a caller still waiting for a reply when the engine
    // stops would wait for ever, so it is released with a failure.
    static void EngineStarted();
    static void EngineStopped();
    static bool IsEngineRunning();
};

// The system manager's names for the cold boot and the shut-down.
void MEPSenderInit(void* unused);
void MEPSenderExit();

// Holds one of the proxy's locks for a scope; holds nothing before the proxy
// is made.
class MEPLockGuard {
public:
    explicit MEPLockGuard(SemaphoreBase* lock);
    ~MEPLockGuard();
    MEPLockGuard(const MEPLockGuard&) = delete;
    MEPLockGuard& operator=(const MEPLockGuard&) = delete;

private:
    SemaphoreBase* m_lock;
    bool m_owned;
};
