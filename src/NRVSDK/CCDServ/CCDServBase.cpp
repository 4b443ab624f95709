#include "CCDServ/CCDServBase.hpp"

#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kReceiveTaskId = 600;
constexpr std::chrono::milliseconds kIdlePause{100};

void* QueueAsPointer(std::uint32_t queueId)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(queueId));
}

}  // namespace

CCDServBase::CCDServBase() = default;

CCDServBase::~CCDServBase() = default;

std::uint32_t CCDServBase::Init()
{
    if (m_initialized)
        return CCD_ALREADY_INITIALIZED;
    std::uint32_t systemError = 0;
    if (!OpenDriver(&systemError)) {
        DebugPrintfLine("CCDServ: ERROR - Could not open CCD driver (%d)", static_cast<int>(systemError));
        return CCD_NOT_INITIALIZED;
    }
    {
        SemaphoreGuard guard(m_statusLock);
        m_busActive = true;
        m_statusTime = TimerServiceGetTimestamp();
    }
    m_registrationLock = std::make_unique<MutualExclusionSemaphore>();
    m_transmitLock = std::make_unique<MutualExclusionSemaphore>();
    m_initialized = true;
    if (!m_receiveTask.Spawn(TASKDB_GROUP_PLATFORM, kReceiveTaskId, TASKDB_NO_INDEX, &ReceiveTask, this)) {
        m_initialized = false;
        CloseDriver();
        return CCD_NOT_INITIALIZED;
    }
    return CCD_OK;
}

std::uint32_t CCDServBase::Shutdown()
{
    if (!m_initialized)
        return CCD_CLOSE_FAILED;
    {
        SemaphoreGuard registrations(*m_registrationLock);
        SemaphoreGuard transmit(*m_transmitLock);
        m_initialized = false;
        for (auto& list : m_registrations)
            list.clear();
    }
    {
        std::lock_guard<std::mutex> pause(m_pauseLock);
    }
    m_pauseEnd.notify_all();
    // The receiving task waits in the driver's read until a message comes or
    // the handle closes, so the close comes first and ends that wait.
    const bool closed = CloseDriver();
    m_receiveTask.Join();
    m_registrationLock.reset();
    m_transmitLock.reset();
    return closed ? CCD_OK : CCD_CLOSE_FAILED;
}

void CCDServBase::Dump()
{
    DebugPrintf("***CCD Service***\n");
    DebugPrintf("initialized = %s\n", m_initialized ? "TRUE" : "FALSE");
    DebugPrintf("ccd bus connected = %s\n", m_busConnected ? "TRUE" : "FALSE");
    DebugPrintf("sleeping = %d, test mode = %d, test msg id = 0x%x\n", m_sleeping ? 1 : 0, m_testMode ? 1 : 0,
                static_cast<unsigned>(m_testMsgId.load()));
    if (!m_initialized)
        return;
    DebugPrintf("message registrations:\n");
    SemaphoreGuard guard(*m_registrationLock);
    for (unsigned id = 0; id < 256; ++id) {
        if (m_registrations[id].empty())
            continue;
        std::string line;
        char text[48];
        std::snprintf(text, sizeof text, "message registrations for id 0x%02X =", id);
        line = text;
        for (const Registration& r : m_registrations[id]) {
            std::snprintf(text, sizeof text, " 0x%08X", r.queueId);
            line += text;
        }
        DebugPrintf("%s\n", line.c_str());
    }
}

std::uint32_t CCDServBase::TxMsg(std::uint32_t length, const std::uint8_t* data)
{
    if (length == 0 || length > CCD_MAX_MSG_LENGTH || data == nullptr)
        return CCD_BAD_LENGTH;
    if (!m_initialized)
        return CCD_NOT_INITIALIZED;
    if (m_sleeping) {
        if (!m_testMode)
            DebugPrintf("CCDServ: WARNING - CCD Tx ignored while NRV sleeping (length=%d, data[0]=0x%02x)\n",
                        static_cast<int>(length), data[0]);
        return CCD_OK;
    }
    if (m_testMode && data[0] != m_testMsgId)
        return CCD_OK;
    if (!IsBusConnected())
        return CCD_OK;
    bool written = false;
    {
        SemaphoreGuard guard(*m_transmitLock);
        written = m_initialized && WriteMessage(data, length);
    }
    if (!written) {
        DebugPrintf("CCDServ: WARNING - Tx message could not be queued (length=%d, data[0]=0x%02x)\n",
                    static_cast<int>(length), data[0]);
        return CCD_NOT_QUEUED;
    }
    return CCD_OK;
}

std::uint32_t CCDServBase::GetDriverWord()
{
    return m_initialized ? DriverWord() : 0;
}

std::uint32_t CCDServBase::RxMsgRegister(std::uint8_t id, std::uint32_t queueId)
{
    if (!m_initialized)
        return CCD_NOT_INITIALIZED;
    SemaphoreGuard guard(*m_registrationLock);
    try {
        m_registrations[id].push_back({queueId, 0});
    } catch (const std::bad_alloc&) {
        return CCD_NO_MEMORY;
    }
    if (m_registrations[id].size() == 1)
        EnableId(id);
    return CCD_OK;
}

std::uint32_t CCDServBase::RxMsgUnregister(std::uint8_t id, std::uint32_t queueId)
{
    if (!m_initialized)
        return CCD_NOT_INITIALIZED;
    SemaphoreGuard guard(*m_registrationLock);
    auto& list = m_registrations[id];
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->queueId != queueId)
            continue;
        list.erase(it);
        if (list.empty())
            DisableId(id);
        return CCD_OK;
    }
    return CCD_NOT_REGISTERED;
}

bool CCDServBase::IsBusConnected()
{
    if (!m_busConnected && m_initialized && DriverStatus() != -1)
        m_busConnected = true;
    return m_busConnected;
}

void CCDServBase::SetBusConnected(bool connected)
{
    m_busConnected = connected;
}

std::int32_t CCDServBase::GetDriverStatus()
{
    return m_initialized ? DriverStatus() : -1;
}

void CCDServBase::ResetDriver()
{
    if (m_initialized)
        DriverReset();
}

void CCDServBase::GetBusStatus(std::uint8_t record[8])
{
    std::memset(record, 0, 8);
    if (!m_initialized)
        return;
    const std::int32_t status = DriverStatus();
    const std::uint32_t now = TimerServiceGetTimestamp();
    {
        SemaphoreGuard guard(m_statusLock);
        if (status != m_lastStatus) {
            m_lastStatus = status;
            m_statusTime = now;
        }
        m_busActive = TimestampDiff(now, m_statusTime) <= static_cast<std::int32_t>(CCD_BUS_ACTIVE_MS);
    }
    record[0] = m_busActive ? 1 : 0;
    for (std::uint32_t i = 0; i < 3; ++i) {
        std::uint16_t counter = 0;
        if (DriverCounter(i, &counter)) {
            record[2 + 2 * i] = static_cast<std::uint8_t>(counter);
            record[3 + 2 * i] = static_cast<std::uint8_t>(counter >> 8);
        }
    }
}

std::int32_t CCDServBase::GetMessageCount() const { return m_initialized ? m_messageCount.load() : -1; }

void CCDServBase::ResetMessageCount() { m_messageCount = 0; }

void CCDServBase::GetCounters(std::uint16_t counters[3])
{
    SemaphoreGuard guard(m_statusLock);
    for (std::uint32_t i = 0; i < 3; ++i) {
        std::uint16_t counter = 0;
        counters[i] = m_initialized && DriverCounter(i, &counter) ? std::uint16_t(counter - m_counterBase[i]) : 0;
    }
}

void CCDServBase::ResetCounters()
{
    SemaphoreGuard guard(m_statusLock);
    for (std::uint32_t i = 0; i < 3; ++i) {
        std::uint16_t counter = 0;
        m_counterBase[i] = m_initialized && DriverCounter(i, &counter) ? counter : 0;
    }
}

void CCDServBase::RestartDriver()
{
    if (m_initialized)
        DriverRestart();
}

void CCDServBase::SetSleep(bool sleep)
{
    if (m_sleeping == sleep)
        return;
    m_sleeping = sleep;
    if (!sleep)
        m_busConnected = false;  // tested again by the next IsBusConnected
}

void CCDServBase::SetTestMode(bool mode, std::uint8_t id)
{
    m_testMsgId = id;
    m_testMode = mode;
}

void CCDServBase::ReceiveTask(void* self)
{
    static_cast<CCDServBase*>(self)->ReceiveLoop();
}

void CCDServBase::ReceiveLoop()
{
    while (m_initialized) {
        std::uint8_t message[CCD_MAX_MSG_LENGTH + 1];
        const int n = ReadMessage(message, sizeof message);
        if (n <= 0 || n > static_cast<int>(CCD_MAX_MSG_LENGTH) || m_sleeping ||
            (m_testMode && message[0] != m_testMsgId) || !m_initialized) {
            std::unique_lock<std::mutex> pause(m_pauseLock);
            m_pauseEnd.wait_for(pause, kIdlePause, [this] { return !m_initialized; });
            continue;
        }
        ++m_messageCount;
        SemaphoreGuard guard(*m_registrationLock);
        for (Registration& r : m_registrations[message[0]]) {
            if (MsgQSend(r.queueId, message, static_cast<std::uint32_t>(n), 0) != 0) {
                if (r.errorCount++ == 0)
                    DebugPrintf("CCDServ: ERROR - Can't post msg to queueId %p (length=%d, data[0]=0x%02x).\n",
                                QueueAsPointer(r.queueId), n, message[0]);
            } else if (r.errorCount != 0) {
                DebugPrintf("CCDServ: Msg sent to queueId %p after %ld errors (length=%d, data[0]=0x%02x).\n",
                            QueueAsPointer(r.queueId), static_cast<long>(r.errorCount), n, message[0]);
                r.errorCount = 0;
            }
        }
    }
}
