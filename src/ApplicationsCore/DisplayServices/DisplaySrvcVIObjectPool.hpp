#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "DisplayServices/DisplaySrvcMessages.hpp"
#include "VIAPI/VIObjectPool.hpp"

class VI;

// The display services' object pool: the application's pool and, beside it,
// the terminal's unit system and date format that other tasks follow. Tasks
// subscribe their queues and get a message whenever either changes.
class DisplaySrvcVIObjectPool : public VIObjectPool {
public:
    DisplaySrvcVIObjectPool() = default;
    ~DisplaySrvcVIObjectPool() override;

    // Taken while holding the pool; a queue is never removed.
    void Subscribe(std::uint32_t queue);
    std::vector<std::uint32_t> GetSubscribers() const;
    // The unit-system message with the current name, to one queue.
    bool SendUnitSystem(std::uint32_t queue) const;

    // Loads the language part for code ("en" when the pool has none for it),
    // sends it and, when asked, End of Object Pool. Nothing without a client.
    void ChangeLanguage(VI* client, const char* code, bool sendEndOfPool);

    // Store and tell every subscriber, when it differs from what is kept.
    void SetDateFormat(std::int32_t format);
    void SetUnitSystemName(const std::string& name);
    std::int32_t GetDateFormat() const;
    std::string GetUnitSystemName() const;

    // Back to the state at program start (the task's start in tests).
    void ResetSettings();

private:
    // Guards what other tasks read without the pool lock.
    mutable std::mutex m_lock;
    std::vector<std::uint32_t> m_subscribers;
    std::string m_unitSystemName = "umsEnglish";
    std::int32_t m_dateFormat = 3;
};

// The one pool of the program.
DisplaySrvcVIObjectPool& TheDisplaySrvcVIObjectPool();
