#include "NetworkInfo/CStopFlag.hpp"

#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

void CStopFlag::Set()
{
    {
        std::lock_guard lock(m_lock);
        m_set = true;
    }
    m_changed.notify_all();
}

void CStopFlag::Clear()
{
    std::lock_guard lock(m_lock);
    m_set = false;
}

bool CStopFlag::IsSet() const
{
    std::lock_guard lock(m_lock);
    return m_set;
}

bool CStopFlag::Wait(std::uint32_t ms) const
{
    const std::uint32_t start = TimerServiceGetTimestamp();
    std::unique_lock lock(m_lock);
    TimeBaseWaitUntil(m_changed, lock, ms, start, [this] { return m_set; });
    return m_set;
}
