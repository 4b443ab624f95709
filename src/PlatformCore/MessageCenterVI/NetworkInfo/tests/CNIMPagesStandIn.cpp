#include "CNIMPagesStandIn.hpp"

#include <algorithm>

#include "DebugHistory/DebugHistory.hpp"
#include "NetworkInfo/CNIMApp.hpp"
#include "OSWrapper/DebugPrint.hpp"

namespace {

template <typename... Args>
void Log(const char* format, Args... args)
{
    DebugHistoryLog(&NIMStandInLog(), format, args...);
}

}  // namespace

DebugHistory& NIMStandInLog()
{
    static DebugHistory history("Network Info stand-in", 1024, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

CNIMPagesStandIn::CNIMPagesStandIn(CNIMApp& app) : m_app(app) {}

std::uint32_t CNIMPagesStandIn::InitializeObjects(VI* client, char letter1, char letter2)
{
    if (client == nullptr) {
        DebugPrintf("Network Info: ERROR - invalid VIPtr\n");
        return NIM_MODULE_VI << 16 | 1;
    }
    Log("InitializeObjects - client %p - language %d %d", static_cast<void*>(client), letter1, letter2);
    return 0;
}

std::uint32_t CNIMPagesStandIn::LoadLanguage(char letter1, char letter2)
{
    Log("LoadLanguage - %d %d", letter1, letter2);
    return 0;
}

void CNIMPagesStandIn::ShowMask(std::uint16_t mask) { Log("ShowMask - %d", int(mask)); }
void CNIMPagesStandIn::SetBusyCursor(bool on) { Log("SetBusyCursor - %d", on ? 1 : 0); }
void CNIMPagesStandIn::ShowExtendedViewIndicator(bool on) { Log("ShowExtendedViewIndicator - %d", on ? 1 : 0); }
void CNIMPagesStandIn::ClearDetailLines() { Log("ClearDetailLines"); }

CMsgHandler& CNIMPagesStandIn::Handler(std::uint32_t index)
{
    return index == 0 ? static_cast<CMsgHandler&>(m_controllers) : m_bus;
}

bool CNIMPagesStandIn::ControllerAt(std::uint32_t index, std::uint8_t& address, std::int32_t& bus)
{
    std::lock_guard lock(m_lock);
    if (index >= m_listed.size())
        return false;
    address = m_listed[index];
    bus = m_listedBus;
    return true;
}

std::vector<std::uint8_t> CNIMPagesStandIn::Listed() const
{
    std::lock_guard lock(m_lock);
    return m_listed;
}

void CNIMPagesStandIn::MoveCursor(std::uint32_t row)
{
    m_cursor = row;
    Log("MoveCursor - %d", int(row));
    m_app.Updater().SelectController();
}

std::int32_t CNIMPagesStandIn::FirstPresentBus(bool canOnly)
{
    // The remembered bus first, then the table's order.
    const std::int32_t remembered = m_app.UserIM().SelectedBus();
    if (m_app.Buses().ByBusId(remembered) != nullptr && !(canOnly && remembered == NIM_CCD_BUS))
        return remembered;
    for (std::uint32_t entry = 0; entry < 3; ++entry) {
        const CNIMBus* bus = m_app.Buses().Get(entry);
        if (bus != nullptr && bus->BusId() != NIM_NO_BUS && !(canOnly && bus->BusId() == NIM_CCD_BUS))
            return bus->BusId();
    }
    return NIM_NO_BUS;
}

void CNIMPagesStandIn::List(std::int32_t busId)
{
    std::vector<std::uint8_t> listed;
    const std::array<bool, 256> present = m_app.Buses().ListedAddresses(busId);
    for (std::uint32_t address = 0; address < CNIMNodeTable::Size(); ++address)
        if (present[address])
            listed.push_back(std::uint8_t(address));
    std::lock_guard lock(m_lock);
    m_listed = std::move(listed);
    m_listedBus = busId;
}

void CNIMPagesStandIn::LogNodes(std::int32_t busId)
{
    CNIMBus* bus = m_app.Buses().ByBusId(busId);
    if (bus == nullptr)
        return;
    const std::array<bool, 256> present = m_app.Buses().ListedAddresses(busId);
    Log("nodes - bus %d - %d nodes", int(busId), int(std::count(present.begin(), present.end(), true)));
    for (std::uint8_t address : Listed()) {
        CNIMNode node;
        if (m_app.Buses().CopyNode(busId, address, node))
            Log("node - bus %d - address %d - count %u - named %d", int(busId), int(address), node.messageCount,
                int(node.inNamesTable));
    }
}

void CNIMPagesStandIn::LogStatus(std::int32_t busId)
{
    CNIMBus* bus = m_app.Buses().ByBusId(busId);
    if (bus == nullptr || bus->Info() == nullptr)
        return;
    CCANBusInfo can;
    CCCDBusInfo ccd;
    bool isCcd = false;
    if (!m_app.Buses().CopyInfo(busId, can, ccd, isCcd))
        return;
    const CNIMBusInfo& info = isCcd ? static_cast<const CNIMBusInfo&>(ccd) : can;
    Log("status - bus %d - online %d - count %u - voltages %d %d", int(busId), int(info.online), info.messageCount,
        int(info.voltage1), int(info.voltage2));
}

std::uint32_t CNIMPagesStandIn::Handler_::HandleEvent(const NIMEvent_T& event)
{
    Log("HandleEvent - handler %d - source %d - type %d - a %d - b %d", int(Index()), int(event.source),
        int(event.type), int(event.a), int(event.b));
    if (event.source != NIM_SOURCE_UPDATER)
        return 0;
    const std::int32_t busId = std::int32_t(event.a);
    switch (event.type) {
    case NIM_UPD_BUS_STATUS:
        m_pages.LogStatus(busId);
        break;
    case NIM_UPD_NODE_COUNT:
        if (CNIMNode node; m_pages.m_app.Buses().CopyNode(busId, std::uint8_t(event.b), node))
            Log("node - bus %d - address %d - count %u - named %d", int(busId), int(event.b), node.messageCount,
                int(node.inNamesTable));
        break;
    case NIM_UPD_NODES_CHANGED:
        m_pages.List(busId);
        m_pages.LogNodes(busId);
        break;
    default:
        break;
    }
    return 0;
}

std::uint32_t CNIMPagesStandIn::Handler_::Enter()
{
    Log("Enter - handler %d", int(Index()));
    SelectBus(m_pages.FirstPresentBus(Index() == 0));
    return 0;
}

void CNIMPagesStandIn::Handler_::SelectBus(std::int32_t busId)
{
    CNIMApp& app = m_pages.m_app;
    app.Updater().Suspend();
    app.UserIM().SetSelectedBus(busId);
    app.UserIM().SetSelectedAddress(255);
    Log("SelectBus - handler %d - bus %d", int(Index()), int(busId));
    if (busId == NIM_NO_BUS)
        return;
    if (Index() == 0) {
        app.Engine().Open(std::uint8_t(busId));
        app.Buses().ScanNodes(busId);
        m_pages.List(busId);
        m_pages.m_cursor = 0;
        m_pages.LogNodes(busId);
    }
    app.Buses().UpdateStatus(busId);
    m_pages.LogStatus(busId);
    app.Updater().Resume(busId);
}

std::uint32_t CNIMPagesStandIn::Handler_::Exit()
{
    if (!IsActive())
        return 0;
    Log("Exit - handler %d", int(Index()));
    CNIMApp& app = m_pages.m_app;
    app.Updater().Suspend();
    if (Index() == 0)
        app.Engine().Close();
    return 0;
}

void CNIMPagesStandIn::Handler_::OnResetButton()
{
    CNIMApp& app = m_pages.m_app;
    const std::int32_t busId = app.UserIM().SelectedBus();
    app.Updater().Suspend();
    if (Index() == 0)
        app.Buses().ResetNodeCounters(busId);
    else
        app.Buses().ResetBusCounters(busId);
    app.Updater().Resume(busId);
}
