#pragma once

#include <cstdint>
#include <vector>

class VTAlarmMask;

// One active alarm: the alarm mask a pool made its active mask, and when.
// The mask is looked up each time it is needed, so an entry outlives a
// deleted mask or pool without dangling.
class VTAlarmMaskRef {
public:
    static constexpr std::uint16_t kNone = 0xFFFF;
    // Priority of an entry whose mask has gone: the lowest.
    static constexpr std::uint8_t kGonePriority = 2;

    VTAlarmMaskRef() = default;
    // Activated now (whole seconds since the terminal started).
    VTAlarmMaskRef(std::uint16_t poolId, std::uint16_t maskId);
    VTAlarmMaskRef(const VTAlarmMaskRef&) = default;
    VTAlarmMaskRef& operator=(const VTAlarmMaskRef&) = default;
    virtual ~VTAlarmMaskRef() = default;

    bool operator==(const VTAlarmMaskRef& other) const
    {
        return m_maskId == other.m_maskId && m_poolId == other.m_poolId && m_activationTime == other.m_activationTime;
    }
    // The front of the list first: higher priority (lower number), then the
    // earlier activation.
    bool operator<(const VTAlarmMaskRef& other) const;

    VTAlarmMask* GetMask() const;
    std::uint8_t GetPriority() const;
    std::uint16_t GetMaskId() const { return m_maskId; }
    std::uint16_t GetPoolId() const { return m_poolId; }
    std::uint32_t GetActivationTime() const { return m_activationTime; }

private:
    std::uint16_t m_maskId = kNone;
    std::uint16_t m_poolId = kNone;
    std::uint32_t m_activationTime = 0;
};

// The active alarms of every pool, at most one per pool, most urgent first.
// Before each render pass the pool of the first is brought to the front, so
// an operator cannot leave an unacknowledged alarm by showing another pool.
// It reaches the server only through the object services; callers hold the
// server's message lock, so it has no lock of its own.
class VTAlarmMaskManager {
public:
    static constexpr std::uint16_t kNone = 0xFFFF;
    // ChangeActivePool reasons.
    static constexpr std::uint32_t kReasonAlarm = 1;
    static constexpr std::uint32_t kReasonAcknowledged = 2;

    VTAlarmMaskManager() = default;
    VTAlarmMaskManager(const VTAlarmMaskManager&) = delete;
    VTAlarmMaskManager& operator=(const VTAlarmMaskManager&) = delete;
    virtual ~VTAlarmMaskManager() = default;

    // Brings the first alarm's pool to the front; its id, or 0xFFFF when no
    // alarm with an existing mask leads the list.
    virtual std::uint16_t ShowTopAlarm();

    // A working set made an alarm mask its active mask. The number of alarms.
    std::uint32_t PushActiveAlarmMask(std::uint16_t poolId, std::uint16_t maskId);
    // Removes the pool's alarm: its working set went back to a data mask or
    // is going away, or its pool is being deleted. The mask id removed, or
    // 0xFFFF when the pool had none.
    std::uint16_t AckActiveAlarmMask(std::uint16_t poolId);
    // After the last acknowledgement: shows the pool that was in front before
    // the alarms, else the user settings pool. 0.
    std::uint32_t RestoreReturnPool();
    // A pool was brought to the front; kept only for a selectable working set.
    void RememberReturnPool(std::uint16_t poolId);
    // The tone pattern of an alarm mask's acoustic signal (0 most urgent to
    // 2 least; 3 and any other value play nothing), through the terminal's
    // volume controller.
    static void PlayAcousticSignal(std::uint8_t signal);

    VTAlarmMask* FindAlarmMask(std::uint16_t poolId, std::uint16_t maskId) const;
    VTAlarmMask* GetTopAlarmMask() const;
    // Whether the shown pool shows an alarm mask.
    bool IsAlarmShown() const;

    const std::vector<VTAlarmMaskRef>& GetAlarms() const { return m_alarms; }
    std::uint16_t GetReturnPool() const { return m_returnPool; }

private:
    std::vector<VTAlarmMaskRef> m_alarms;
    std::uint16_t m_returnPool = kNone;
};
