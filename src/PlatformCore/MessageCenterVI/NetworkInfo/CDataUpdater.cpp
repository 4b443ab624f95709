#include "NetworkInfo/CDataUpdater.hpp"

#include "ISO11783/ISOStack.hpp"
#include "NetworkInfo/CNIMApp.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t kCycleMs = 100;
constexpr std::uint32_t kStatusPeriodMs = 1000;
constexpr std::uint32_t kRowPeriodMs = 200;
constexpr std::uint32_t kCyclesPerScan = 20;
constexpr std::uint32_t kSelectionDelayMs = 500;

std::uint32_t Now()
{
    // 0 means no selection.
    const std::uint32_t now = TimerServiceGetTimestamp();
    return now == 0 ? 1 : now;
}

}  // namespace

CDataUpdater::~CDataUpdater() { Suspend(); }

std::uint32_t CDataUpdater::Initialize()
{
    std::lock_guard lock(m_lock);
    if (!m_stopped)
        return 0;
    return Spawn();
}

std::uint32_t CDataUpdater::Spawn()
{
    m_stop.Clear();
    m_running = false;
    m_ended = false;
    m_task = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, NIM_UPDATER_TASK_ID, TASKDB_NO_INDEX, &TaskBody, 1, this);
    if (m_task == nullptr) {
        m_ended = true;
        return 1;
    }
    m_stopped = false;
    return 0;
}

bool CDataUpdater::IsStopped() const
{
    std::lock_guard lock(m_lock);
    return m_stopped;
}

void CDataUpdater::TaskBody(void* self) { static_cast<CDataUpdater*>(self)->Loop(); }

void CDataUpdater::Signal(bool running)
{
    {
        std::lock_guard lock(m_lock);
        m_running = running;
        if (!running)
            m_ended = true;
    }
    m_changed.notify_all();
}

void CDataUpdater::Suspend()
{
    std::unique_lock lock(m_lock);
    if (m_stopped)
        return;
    m_selectionTime = 0;
    m_stop.Set();
    const std::uint32_t start = TimerServiceGetTimestamp();
    if (!TimeBaseWaitUntil(m_changed, lock, kSuspendBoundMs, start, [this] { return m_ended; })) {
        DebugPrintf("CDataUpdater::Suspend: DataUpdaterTask task state is unknown. Killing task after waiting for 10 "
                    "secs.");
        m_changed.wait(lock, [this] { return m_ended; });
    }
    ThreadHandle task = m_task;
    m_task = nullptr;
    m_stopped = true;
    lock.unlock();
    // Its loop has ended: the thread only returns.
    if (task != nullptr)
        WaitForThreadExit(task);
}

void CDataUpdater::Resume(std::int32_t bus)
{
    m_bus = bus;
    std::unique_lock lock(m_lock);
    if (!m_stopped)
        return;
    if (Spawn() != 0)
        return;
    m_changed.wait(lock, [this] { return m_running || m_ended; });
}

void CDataUpdater::Close()
{
    Suspend();
    m_currentNode = nullptr;
}

void CDataUpdater::Post(std::uint32_t type, std::uint32_t b)
{
    NIMEvent_T event;
    event.source = NIM_SOURCE_UPDATER;
    event.type = type;
    event.a = std::uint32_t(m_bus.load());
    event.b = b;
    m_app.Events().Post(event);
}

void CDataUpdater::Loop()
{
    m_firstCycle = true;
    m_detailState = 0;
    m_currentNode = nullptr;
    Signal(true);
    while (!m_stop.IsSet()) {
        if (m_app.StartPage() == NIM_PAGE_BUS) {
            BusStatusCycle();
        } else {
            RowCycle();
            DetailCycle();
        }
        m_firstCycle = false;
        if (m_stop.Wait(kCycleMs))
            break;
    }
    Signal(false);
}

void CDataUpdater::BusStatusCycle()
{
    const std::uint32_t now = TimerServiceGetTimestamp();
    if (m_firstCycle) {
        m_lastStatus = now + kStatusPeriodMs;
    } else if (TimestampDiff(now, m_lastStatus) > std::int32_t(kStatusPeriodMs - 1)) {
        m_lastStatus = now;
    } else {
        return;
    }
    m_app.Buses().UpdateStatus(m_bus);
    Post(NIM_UPD_BUS_STATUS);
}

void CDataUpdater::RowCycle()
{
    const std::uint32_t now = TimerServiceGetTimestamp();
    if (m_firstCycle) {
        m_rowIndex = 0;
        m_cycles = 0;
        RowRefresh();
        m_lastRefresh = now + kRowPeriodMs;
    } else if (TimestampDiff(now, m_lastRefresh) > std::int32_t(kRowPeriodMs - 1)) {
        RowRefresh();
        m_lastRefresh = now;
    }
    if (++m_cycles >= kCyclesPerScan) {
        if (m_app.Buses().ScanNodes(m_bus))
            Post(NIM_UPD_NODES_CHANGED);
        m_cycles = 0;
    }
}

void CDataUpdater::RowRefresh()
{
    CNIMPages* pages = m_app.Pages();
    if (pages == nullptr)
        return;
    const std::uint32_t rows = pages->VisibleRows();
    if (rows == 0)
        return;
    std::uint8_t address = 0;
    std::int32_t bus = NIM_NO_BUS;
    CNIMBus* table = m_app.Buses().ByBusId(m_bus);
    if (pages->ControllerAt(pages->FirstVisible() + m_rowIndex, address, bus) && bus == m_bus && table != nullptr) {
        const std::int32_t count = m_app.Stack().GetReceiveCount(std::uint32_t(bus), address);
        bool risen = false;
        if (count != NIM_NEVER_SEEN) {
            std::lock_guard lock(m_app.Buses().RecordsLock());
            CNIMNode* node = table->Nodes().Get(address);
            risen = node != nullptr && node->messageCount < std::uint32_t(count);
            if (risen)
                node->SetMessageCount(std::uint32_t(count));
        }
        if (risen)
            Post(NIM_UPD_NODE_COUNT, address);
    }
    m_rowIndex = (m_rowIndex + 1) % rows;
}

CNIMNode* CDataUpdater::CursorNode()
{
    CNIMPages* pages = m_app.Pages();
    std::uint8_t address = 0;
    std::int32_t bus = NIM_NO_BUS;
    if (pages == nullptr || !pages->ControllerAt(pages->CursorIndex(), address, bus) || bus != m_bus)
        return nullptr;
    CNIMBus* table = m_app.Buses().ByBusId(bus);
    if (table == nullptr)
        return nullptr;
    // The record stays where it is when the bus's list is cleared; what it
    // holds is read and written under the records' lock.
    std::lock_guard lock(m_app.Buses().RecordsLock());
    return table->Nodes().Get(address);
}

void CDataUpdater::SelectController()
{
    CNIMPages* pages = m_app.Pages();
    std::uint8_t address = 0;
    std::int32_t bus = NIM_NO_BUS;
    if (pages == nullptr || !pages->ControllerAt(pages->CursorIndex(), address, bus))
        return;
    if (address == m_app.UserIM().SelectedAddress())
        return;
    m_app.UserIM().SetSelectedAddress(address);
    m_selectionTime = Now();
    pages->ClearDetailLines();
}

void CDataUpdater::DetailCycle()
{
    CNIMPages* pages = m_app.Pages();
    OBDTEAPIShell& engine = m_app.Engine();
    switch (m_detailState.load()) {
    case 0: {
        const std::uint32_t selection = m_selectionTime;
        std::uint8_t address = 0;
        std::int32_t bus = NIM_NO_BUS;
        const bool item = pages != nullptr && pages->ControllerAt(pages->CursorIndex(), address, bus);
        if (selection != 0 && item) {
            m_currentNode = CursorNode();
            m_rememberedSelection = selection;
            m_detailState = 1;
        } else {
            if (!item)
                m_selectionTime = 0;
            m_currentNode = nullptr;
        }
        break;
    }
    case 1:
        if (m_selectionTime != m_rememberedSelection) {
            m_detailState = 0;
            break;
        }
        if (TimerServiceElapsed(m_rememberedSelection) <= kSelectionDelayMs)
            break;
        if (CNIMNode* node = m_currentNode.load()) {
            engine.IDResponder(*node, m_bus);
            if (m_stop.IsSet())
                break;
            if (node->obd.readState != NIM_READ_DONE) {
                node->obd.readState = NIM_READ_NOT_STARTED;
                engine.DetailStep(*node);
                if (node->obd.readState == NIM_READ_READING)
                    Post(NIM_UPD_DETAILS);
            }
        }
        m_detailState = 2;
        break;
    case 2: {
        CNIMNode* node = m_currentNode.load();
        if (m_selectionTime != m_rememberedSelection) {
            if (node != nullptr)
                engine.GoBack(*node);
            m_detailState = 0;
            break;
        }
        if (node != nullptr)
            engine.DetailStep(*node);
        if (node == nullptr || node->obd.readState == NIM_READ_DONE || node->obd.readState == NIM_READ_FAILED) {
            Post(NIM_UPD_DETAILS);
            std::uint32_t expected = m_rememberedSelection;
            m_selectionTime.compare_exchange_strong(expected, 0);
            m_detailState = 0;
        }
        break;
    }
    default:
        m_detailState = 0;
        break;
    }
}
