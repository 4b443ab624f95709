#pragma once

#include <cstdint>

// One alarm mask the user settings pool has queued: which mask of which
// pool, when it was queued and how urgent it is. The queue shows the entry
// that precedes all others.
class VTAlarmItem {
public:
    static constexpr std::uint16_t kNoId = 0xFFFF;

    VTAlarmItem() = default;
    VTAlarmItem(std::uint16_t poolId, std::uint16_t maskId, std::uint32_t timeStamp, std::uint8_t priority,
                std::uint32_t key)
        : m_poolId(poolId), m_maskId(maskId), m_timeStamp(timeStamp), m_priority(priority), m_key(key)
    {
    }
    VTAlarmItem(const VTAlarmItem&) = default;
    VTAlarmItem& operator=(const VTAlarmItem&) = default;
    virtual ~VTAlarmItem() { m_key = 0; }

    // Makes the pool's working set show the mask; nothing when the pool or
    // its working set has gone.
    virtual void ShowAlarmMask() const;

    // Higher priority first, then the older entry.
    static bool Precedes(const VTAlarmItem& a, const VTAlarmItem& b);
    static bool Follows(const VTAlarmItem& a, const VTAlarmItem& b);
    static bool Equals(const VTAlarmItem& a, const VTAlarmItem& b);

    std::uint16_t GetPoolId() const { return m_poolId; }
    void SetPoolId(std::uint16_t poolId) { m_poolId = poolId; }
    std::uint16_t GetMaskId() const { return m_maskId; }
    void SetMaskId(std::uint16_t maskId) { m_maskId = maskId; }
    // Milliseconds of the terminal's clock when queued.
    std::uint32_t GetTimeStamp() const { return m_timeStamp; }
    void SetTimeStamp(std::uint32_t timeStamp) { m_timeStamp = timeStamp; }
    std::uint8_t GetPriority() const { return m_priority; }
    void SetPriority(std::uint8_t priority) { m_priority = priority; }
    // The caller's value that tells entries apart.
    std::uint32_t GetKey() const { return m_key; }
    void SetKey(std::uint32_t key) { m_key = key; }

private:
    std::uint16_t m_poolId = kNoId;
    std::uint16_t m_maskId = kNoId;
    std::uint32_t m_timeStamp = 0;
    std::uint8_t m_priority = 0;
    std::uint32_t m_key = 0;
};
