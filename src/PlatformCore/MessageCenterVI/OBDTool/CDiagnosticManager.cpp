#include "OBDTool/CDiagnosticManager.hpp"

#include <mutex>

#include "DiagnosticEngines/DiagIsoLink.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

// Shared with the engine's callbacks, which run on the engine's task and
// the stack's receiver thread: they write only this and post events.
struct ModuleData {
    std::atomic<CDiagnosticManager*> manager{nullptr};
    std::atomic<int> engineState{OBDTE_STATE_CLOSED};
    std::atomic<std::uint32_t> codeCount{0xFFFF};
    std::atomic<bool> reportArrived{false};
    std::atomic<bool> readingAllDevices{false};
    std::mutex lock;  // the records below
    OBDTE_ReportRecord lastReport{};
    bool detailRequestOut = false;
    CDTCData detailCode{};
    OBDTE_NodeInfo detailNode{};
};

ModuleData g;

// How long a session start may take to bring the controller's address list.
constexpr std::uint32_t kAddressListMs = 3000;

std::uint32_t EngineError(int result) { return OBD_ERR_ENGINE | std::uint32_t(result); }

}  // namespace

CDiagnosticManager::CDiagnosticManager() = default;

CDiagnosticManager::~CDiagnosticManager()
{
    CDiagnosticManager* self = this;
    g.manager.compare_exchange_strong(self, nullptr);
}

void CDiagnosticManager::SetPort(CDiagnosticEnginePort* port) { m_port = port != nullptr ? port : &m_ownPort; }

int CDiagnosticManager::GetEngineState() const { return g.engineState; }

std::uint8_t CDiagnosticManager::VehicleNode() const
{
    return m_links.vehicleNode ? std::uint8_t(m_links.vehicleNode->load()) : ISO_NO_NODE;
}

std::uint8_t CDiagnosticManager::TerminalNode() const
{
    return m_links.terminalNode ? std::uint8_t(m_links.terminalNode->load()) : ISO_NO_NODE;
}

std::uint8_t CDiagnosticManager::NodeOfBus(std::uint8_t bus) const { return bus == 0 ? VehicleNode() : TerminalNode(); }

void CDiagnosticManager::Post(const OBDEvent_T& event)
{
    if (m_links.queue)
        m_links.queue->Post(event);
}

bool CDiagnosticManager::Sleep(std::uint32_t ms)
{
    if (m_quit)
        return false;
    TimeBaseSleep(ms);
    return !m_quit;
}

std::uint32_t CDiagnosticManager::Initialize()
{
    Reset();
    if (m_links.nodes)
        m_links.nodes->Clear();
    if (m_links.addresses)
        m_links.addresses->Clear();
    if (m_links.codes)
        m_links.codes->Clear();
    BuildBusTable();
    return 0;
}

void CDiagnosticManager::Reset()
{
    m_selectedBus = OBD_NO_BUS;
    SetCurrentNode(CNode());
    m_selectedNode = nullptr;
    m_currentAddress.Reset();
    g.engineState = OBDTE_STATE_CLOSED;
    g.codeCount = 0xFFFF;
    g.reportArrived = false;
    // The all-devices flag is not reset here: the reads that set it select
    // buses, which resets, and their failures must stay unposted throughout.
    std::lock_guard lock(g.lock);
    g.lastReport = OBDTE_ReportRecord{};
    g.detailRequestOut = false;
    g.detailCode = CDTCData{};
    g.detailNode = OBDTE_NodeInfo{};
}

void CDiagnosticManager::BuildBusTable()
{
    if (!m_links.buses)
        return;
    m_links.buses->Clear();
    const std::uint8_t nodes[2] = {VehicleNode(), TerminalNode()};
    for (std::uint8_t bus = 0; bus < 2; ++bus) {
        if (nodes[bus] == ISO_NO_NODE)
            continue;
        const std::uint32_t count = m_port->IsoGetNumNodes();
        for (std::uint32_t i = 0; i < count && i < ISO_NODE_TABLE_SIZE; ++i) {
            ISONodeEntry e{};
            if (m_port->IsoGetNodeEntry(std::uint8_t(i), &e) == 0 && e.inUse && e.bus == bus &&
                e.address != ISO_NULL_ADDRESS) {
                m_links.buses->Add(CCANBus(bus));
                break;
            }
        }
    }
}

void CDiagnosticManager::RegisterDetails(bool on)
{
    if (on == m_detailsRegistered)
        return;
    for (std::uint8_t node : {VehicleNode(), TerminalNode()}) {
        if (node == ISO_NO_NODE)
            continue;
        if (on)
            m_port->IsoRegisterReceive(OBD_PGN_DTC_DETAILS, &CDiagnosticManager::OnProprietaryMessage, node);
        else
            m_port->IsoUnregisterReceive(OBD_PGN_DTC_DETAILS, &CDiagnosticManager::OnProprietaryMessage, node);
    }
    m_detailsRegistered = on;
}

std::uint32_t CDiagnosticManager::StartEngine()
{
    if (m_selectedBus == OBD_NO_BUS) {
        Reset();
        return OBD_ERR_NO_BUS_SELECTED;
    }
    const std::uint8_t bus = m_selectedBus;
    const std::uint8_t node = NodeOfBus(bus);
    ISO_NAME name{};
    m_port->IsoGetNodeNAME(node, &name);
    const std::uint8_t address = m_port->IsoGetNodeAddress(node);
    g.manager = this;
    int r = m_port->Init(node, DiagNameFieldsOf(name), bus == 0 ? "VTv" : "VTi", bus, address);
    // Refused, the engine is another tool's (Network Info's): left alone.
    const bool ours = r == OBDTE_OK;
    if (r == OBDTE_OK)
        r = m_port->ScanNodes(bus, true);
    if (r == OBDTE_OK) {
        r = m_port->Open(&CDiagnosticManager::OnEngineState, &CDiagnosticManager::OnEngineReport);
        if (r != OBDTE_OK)
            m_port->Close();
    }
    if (r != OBDTE_OK) {
        // An engine left initialised would refuse the next start.
        if (ours && m_port->GetState() != OBDTE_STATE_CLOSED)
            m_port->Close();
        Reset();
        return EngineError(r);
    }
    m_engineOpened = true;
    RegisterDetails(true);
    return 0;
}

void CDiagnosticManager::StopEngine()
{
    if (!m_engineOpened && g.engineState == OBDTE_STATE_CLOSED)
        return;
    m_engineOpened = false;
    m_port->Close();
    Reset();
    RegisterDetails(false);
}

std::uint32_t CDiagnosticManager::WaitOBDTE(std::uint32_t timeoutMs, bool waitForReport)
{
    if (waitForReport)
        g.reportArrived = false;
    const std::uint32_t start = TimerServiceGetTimestamp();
    const std::uint32_t limit = timeoutMs > 0 ? timeoutMs - 1 : 0;
    bool stopped = false;
    for (;;) {
        if (g.engineState != OBDTE_STATE_BUSY || (waitForReport && g.reportArrived)) {
            stopped = true;
            break;
        }
        if (m_quit || TimerServiceElapsed(start) >= limit)
            break;
        TimeBaseSleep(1);
    }
    if (stopped && g.engineState != OBDTE_STATE_FAILED)
        return 0;
    if (g.engineState == OBDTE_STATE_FAILED) {
        // The engine resets itself after a failure.
        const std::uint32_t since = TimerServiceGetTimestamp();
        while (g.engineState != OBDTE_STATE_NODE_LIST && !m_quit && TimerServiceElapsed(since) < 998)
            TimeBaseSleep(1);
    }
    return OBD_ERR_ENGINE;
}

std::uint32_t CDiagnosticManager::SelectBus(std::uint8_t bus)
{
    if (!m_links.buses || !m_links.buses->Contains(bus))
        return OBD_ERR_UNKNOWN_BUS;
    if (bus == m_selectedBus && m_port->GetState() != OBDTE_STATE_CLOSED)
        return 0;
    StopEngine();
    m_selectedBus = bus;
    std::uint32_t r = StartEngine();
    if (r == 0)
        r = WaitOBDTE(5000, false);
    if (r != 0) {
        m_selectedBus = OBD_NO_BUS;
        return r;
    }
    // The engine's own wait ends when it closes; slices let a quit end it too.
    bool done = false;
    for (std::uint32_t waited = 0; waited < 20000 && !done && !m_quit; waited += 250)
        done = m_port->WaitForTLAReadsCompleted(250) == 1;
    if (!done)
        DebugPrintf("OBD Tool: ERROR - WaitForTLAReadsCompleted failed\n");
    return 0;
}

void CDiagnosticManager::BuildNodeTable()
{
    if (!m_links.nodes)
        return;
    const int count = m_port->GetNumNodes();
    for (int i = 0; i < count; ++i) {
        OBDTE_NodeInfo info;
        if (m_port->GetNodeInfo(std::uint32_t(i), &info) != OBDTE_OK)
            continue;
        // The first is the display's own node: offered only where its own
        // node engine serves it (the implement bus), never as a controller
        // that cannot answer.
        if (i == 0 && !info.readable)
            continue;
        m_links.nodes->AddOrUpdate(CNode(info, m_selectedBus));
    }
}

std::uint32_t CDiagnosticManager::BuildTables()
{
    if (m_port->GetState() != OBDTE_STATE_CLOSED)
        m_port->Close();
    if (!m_links.buses)
        return 0;
    std::uint32_t first = 0;
    for (std::uint32_t i = 0; i < m_links.buses->Size(); ++i) {
        const std::uint32_t r = SelectBus(m_links.buses->At(i)->GetBus());
        if (r != 0) {
            if (first == 0)
                first = r;
            continue;
        }
        BuildNodeTable();
    }
    return first;
}

std::uint32_t CDiagnosticManager::ConnectNode(CNode* node)
{
    if (NodeSelected())
        EndSession();
    if (node == nullptr)
        return OBD_ERR_NO_NODE;
    int r = m_port->SelectNode(node->GetAddress(), m_engineering ? 1 : 0);
    for (std::uint32_t tries = 1; r == OBDTE_TLA_UNKNOWN && tries < OBD_SELECT_NODE_TRIES; ++tries) {
        if (!Sleep(10))
            return OBD_ERR_ENGINE;
        r = m_port->SelectNode(node->GetAddress(), m_engineering ? 1 : 0);
    }
    if (r != OBDTE_OK)
        return EngineError(r);
    // From here the engine has left its node list: a failed connection
    // takes it back there, or every later connection would be refused.
    const auto failed = [this](std::uint32_t code) {
        EndSession();
        return code;
    };
    if (const std::uint32_t w = WaitOBDTE(3000, false))
        return failed(w);
    // A controller whose addresses cannot be read by memory access.
    if (m_port->GetState() == OBDTE_STATE_NOTHING)
        return failed(OBD_ERR_ENGINE);
    // The engine shows the session before it has read the controller's
    // address list, and takes no address until it has.
    int kinds[255] = {};
    const std::uint32_t since = TimerServiceGetTimestamp();
    while (!(m_port->GetState() >= OBDTE_STATE_ADDRESS_VIEW && m_port->GetDiagAddrTable(kinds) > 0)) {
        if (TimerServiceElapsed(since) >= kAddressListMs || !Sleep(10))
            return failed(OBD_ERR_ENGINE);
    }
    r = m_port->SelectDiagAddr(0);
    // A controller that lists no address 0 stays on the address the session
    // started at.
    if (r != OBDTE_OK && r != OBDTE_ADDRESS_NOT_AVAILABLE)
        return failed(EngineError(r));
    if (r == OBDTE_OK)
        if (const std::uint32_t w = WaitOBDTE(1000, true))
            return failed(w);
    SetCurrentNode(*node);
    m_selectedNode = node;
    return 0;
}

std::uint32_t CDiagnosticManager::EndSession()
{
    const int r = m_port->EndNodeSession();
    std::uint32_t result = 0;
    if (r == OBDTE_OK)
        result = WaitOBDTE(1000, false);
    else if (r != OBDTE_WRONG_STATE)
        result = EngineError(r);
    SetCurrentNode(CNode());
    m_currentAddress.Reset();
    m_selectedNode = nullptr;
    return result;
}

std::uint32_t CDiagnosticManager::SelectAddress(const CDiagAddress& address)
{
    m_currentAddress.Reset();
    if (!NodeSelected())
        return OBD_ERR_NO_NODE;
    const int r = m_port->SelectDiagAddr(std::uint8_t(address.GetNumber()));
    if (r != OBDTE_OK)
        return EngineError(r);
    if (const std::uint32_t w = WaitOBDTE(4000, true))
        return w;
    m_currentAddress = address;
    return 0;
}

std::uint32_t CDiagnosticManager::ReadAddressTable(bool all)
{
    if (!NodeSelected() || !m_links.addresses)
        return OBD_ERR_NO_NODE;
    int kinds[255] = {};
    if (m_port->GetDiagAddrTable(kinds) <= 0)
        return OBD_ERR_NO_NODE;
    m_links.addresses->Clear();
    const std::uint32_t last = all ? 252 : 254;
    for (std::uint32_t n = 0; n <= last; ++n) {
        CDiagAddress a(n);
        if (n <= 1)
            a.SetKind(std::uint32_t(kinds[n]));
        else
            a.SetKind(kinds[n] != OBDTE_KIND_ABSENT ? DIAG_ADDRESS_UNKNOWN : DIAG_ADDRESS_UNUSED);
        a.SetNode(m_selectedNode);
        m_links.addresses->Add(a);
    }
    return 0;
}

void CDiagnosticManager::SetNodeDTCFlag(std::uint8_t value, bool both)
{
    {
        std::lock_guard lock(m_currentLock);
        m_currentNode.SetHasCodes(value);
    }
    if (both && m_selectedNode)
        SetHasCodes(*m_selectedNode, value);
}

void CDiagnosticManager::SetHasCodes(CNode& node, std::uint8_t value)
{
    std::unique_lock<std::mutex> hold;
    if (m_links.nodes)
        hold = m_links.nodes->Hold();
    node.SetHasCodes(value);
}

CNode CDiagnosticManager::CurrentNode() const
{
    std::lock_guard lock(m_currentLock);
    return m_currentNode;
}

void CDiagnosticManager::SetCurrentNode(const CNode& node)
{
    std::lock_guard lock(m_currentLock);
    m_currentNode = node;
}

std::uint32_t CDiagnosticManager::ReadDTCs(bool emptyFirst)
{
    if (emptyFirst && m_links.codes)
        m_links.codes->Clear();
    int r = m_port->GetNumDTCs();
    if (r != OBDTE_OK)
        return EngineError(r);
    if (const std::uint32_t w = WaitOBDTE(10000, false))
        return w;
    std::uint32_t count = g.codeCount;
    if (count == 0) {
        SetNodeDTCFlag(0, true);
        return 0;
    }
    if (count > OBD_MAX_DTCS)
        count = OBD_MAX_DTCS;
    SetNodeDTCFlag(1, true);
    r = m_port->GetDTCs(count, m_codeBuffer.data());
    if (r != OBDTE_OK)
        return EngineError(r);
    if (const std::uint32_t w = WaitOBDTE(10000, false))
        return w;
    // The engine reports how many it filled; never more than were asked for.
    const std::uint32_t filled = std::min<std::uint32_t>(g.codeCount, count);
    if (m_links.codes)
        for (std::uint32_t i = 0; i < filled; ++i)
            m_links.codes->Add(CDTC(CDTCData::FromEngine(m_codeBuffer[i]), m_selectedNode));
    return 0;
}

std::uint32_t CDiagnosticManager::ClearDTCs()
{
    const int r = m_port->ClearDTCs();
    if (r != OBDTE_OK)
        return EngineError(r);
    if (const std::uint32_t w = WaitOBDTE(5000, false))
        return w;
    if (m_links.codes)
        m_links.codes->Clear();
    SetNodeDTCFlag(0, true);
    return 0;
}

template <typename Visit> void CDiagnosticManager::ForEachBus(Visit visit)
{
    const std::uint32_t count = m_links.buses ? m_links.buses->Size() : 0;
    const std::uint32_t start = m_selectedBus;
    for (std::uint32_t i = 0; i < count && !m_quit; ++i) {
        const CCANBus* entry = m_links.buses->At((start + i) % count);
        if (entry == nullptr || SelectBus(entry->GetBus()) != 0)
            continue;
        visit(entry->GetBus());
    }
}

std::uint32_t CDiagnosticManager::ReadDTCsFromAllDevices()
{
    if (m_links.codes)
        m_links.codes->Clear();
    if (!m_links.nodes || m_links.nodes->Size() == 0)
        return 0;
    g.readingAllDevices = true;
    ForEachBus([this](std::uint8_t bus) {
        for (std::uint32_t i = 0; i < m_links.nodes->Size() && !m_quit; ++i) {
            CNode* node = m_links.nodes->At(i);
            if (node == nullptr) {
                DebugPrintf("OBD Node: DESIGN ISSUE - node table incorrect in ReadDTCsFromAllDevices\n");
                continue;
            }
            if (node->GetBus() != bus)
                continue;
            if (ConnectNode(node) != 0) {
                ReadBroadcastDTCs(node);
                continue;
            }
            if (SelectAddress(CDiagAddress(1)) == 0 && ReadDTCs(false) == 0)
                EndSession();
        }
    });
    g.readingAllDevices = false;
    return 0;
}

// A controller whose codes cannot be read through memory access (a
// standard one, without the diagnostic addresses) is listed with the codes
// of its last DM1 broadcast.
std::uint32_t CDiagnosticManager::ReadBroadcastDTCs(CNode* node)
{
    if (node == nullptr)
        return OBD_ERR_NO_NODE;
    std::uint32_t filled = 0;
    const int r = m_port->GetBroadcastDTCs(node->GetAddress(), std::uint32_t(m_codeBuffer.size()),
                                           m_codeBuffer.data(), &filled);
    if (r != OBDTE_OK)
        return EngineError(r);
    if (m_links.codes)
        for (std::uint32_t i = 0; i < filled; ++i)
            m_links.codes->Add(CDTC(CDTCData::FromEngine(m_codeBuffer[i]), node));
    SetHasCodes(*node, filled > 0 ? 1 : 0);
    return 0;
}

std::uint32_t CDiagnosticManager::ReadActiveDTCFlags()
{
    g.readingAllDevices = true;
    ForEachBus([this](std::uint8_t bus) {
        std::uint8_t* bitmap = m_summaryBuffer.data();
        m_summaryBuffer.fill(0);
        if (m_port->GetDTCSummary(bitmap) != OBDTE_OK || WaitOBDTE(15000, false) != 0 || !m_links.nodes)
            return;
        for (std::uint32_t i = 0; i < m_links.nodes->Size(); ++i) {
            CNode* node = m_links.nodes->At(i);
            if (node == nullptr) {
                DebugPrintf("OBD Node: DESIGN ISSUE - node table incorrect in ReadDTCsFromAllDevices\n");
                continue;
            }
            if (node->GetBus() != bus || node->GetAddress() == 255)
                continue;
            const std::uint8_t a = node->GetAddress();
            SetHasCodes(*node, (bitmap[a / 8] >> (a % 8)) & 1);
        }
    });
    g.readingAllDevices = false;
    return 0;
}

std::uint32_t CDiagnosticManager::SendKey(int key)
{
    const int r = m_port->SendKey(key);
    return r != OBDTE_OK ? EngineError(r) : WaitOBDTE(1000, false);
}

std::uint32_t CDiagnosticManager::GoBack()
{
    const int r = m_port->GoBack();
    return r != OBDTE_OK ? EngineError(r) : WaitOBDTE(2000, false);
}

std::uint32_t CDiagnosticManager::WriteValue(std::uint32_t value)
{
    const int r = m_port->WriteValue(value);
    return r != OBDTE_OK ? EngineError(r) : WaitOBDTE(4000, false);
}

std::uint32_t CDiagnosticManager::ClearAllDTCs()
{
    const int r = m_port->ClearAllDTCs();
    return r != OBDTE_OK ? EngineError(r) : WaitOBDTE(60000, false);
}

std::uint32_t CDiagnosticManager::EnterEngineeringMode()
{
    const int r = m_port->EnterEngineeringMode();
    return r != OBDTE_OK ? EngineError(r) : WaitOBDTE(1000, false);
}

bool CDiagnosticManager::FindNode(std::uint8_t address, OBDTE_NodeInfo& out)
{
    const int count = m_port->GetNumNodes();
    for (int i = 0; i < count; ++i) {
        OBDTE_NodeInfo info;
        if (m_port->GetNodeInfo(std::uint32_t(i), &info) == OBDTE_OK && info.address == address) {
            out = info;
            return true;
        }
    }
    return false;
}

std::uint32_t CDiagnosticManager::RequestDTCDetails(const CDTCData& code, const OBDTE_NodeInfo& node)
{
    {
        std::lock_guard lock(g.lock);
        g.detailCode = code;
        g.detailNode = node;
        g.detailRequestOut = true;
    }
    const std::uint8_t request[8] = {5,
                                     node.address,
                                     std::uint8_t(code.spn & 0xFF),
                                     std::uint8_t((code.spn >> 8) & 0xFF),
                                     std::uint8_t(((code.spn >> 16) & 0x07) << 5 | (code.fmi & 0x1F)),
                                     255,
                                     255,
                                     255};
    if (VehicleNode() != ISO_NO_NODE)
        m_port->IsoSendPGN(7, OBD_PGN_DTC_DETAILS, ISO_GLOBAL_ADDRESS, request, sizeof request, VehicleNode());
    ISONodeEntry e{};
    if (TerminalNode() != ISO_NO_NODE && node.stackIndex < ISO_NODE_TABLE_SIZE &&
        m_port->IsoGetNodeEntry(std::uint8_t(node.stackIndex), &e) == 0 && e.inUse && e.bus == 1)
        m_port->IsoSendPGN(7, OBD_PGN_DTC_DETAILS, ISO_GLOBAL_ADDRESS, request, sizeof request, TerminalNode());
    return 0;
}

void CDiagnosticManager::OnEngineState(int state)
{
    g.engineState = state;
    CDiagnosticManager* self = g.manager;
    if (self == nullptr || state == OBDTE_STATE_BUSY || (g.readingAllDevices && state == OBDTE_STATE_FAILED))
        return;
    OBDEvent_T event;
    event.source = OBD_SOURCE_ENGINE;
    event.code = OBD_ENGINE_STATE;
    const std::uint32_t word = std::uint32_t(state);
    event.SetPayload(word);
    self->Post(event);
}

void CDiagnosticManager::OnEngineReport(const OBDTE_ReportRecord* report)
{
    if (report == nullptr)
        return;
    {
        std::lock_guard lock(g.lock);
        g.lastReport = *report;
    }
    const std::uint32_t firstType = report->fieldCount > 0 ? report->fields[0].type : 0;
    if (firstType == OBDTE_FIELD_DTC_COUNT)
        g.codeCount = report->fields[0].value;
    g.reportArrived = true;
    CDiagnosticManager* self = g.manager;
    if (self == nullptr || firstType == 0)
        return;
    OBDEvent_T event;
    event.source = OBD_SOURCE_ENGINE;
    event.code = OBD_ENGINE_REPORT;
    event.SetPayload(*report);
    self->Post(event);
}

void CDiagnosticManager::OnProprietaryMessage(const std::uint8_t* data, const CANFrame* frame)
{
    CDiagnosticManager* self = g.manager;
    if (self == nullptr || data == nullptr || frame == nullptr)
        return;
    // A reply names nothing but its sender: it counts only while a request
    // is out, from the controller asked, and only with all its fields.
    if (frame->dataLength < 8 || data[0] != 4)
        return;
    OBDEvent_T event;
    {
        std::lock_guard lock(g.lock);
        if (!g.detailRequestOut || frame->sourceAddress != g.detailNode.address)
            return;
        g.detailRequestOut = false;
        CDTCData& c = g.detailCode;
        c.details[0] = std::uint16_t(data[2] | data[3] << 8);
        c.details[1] = std::uint16_t(data[4] | data[5] << 8);
        c.details[2] = std::uint16_t(data[6] | data[7] << 8);
        c.detailsKind = data[1] & 7;
        // A delivered frame names the receiving node in its bus field.
        const std::uint8_t bus = self->m_port->IsoGetNodeBus(frame->bus);
        const std::uint8_t index = self->m_port->IsoFindNodeByAddress(frame->sourceAddress, bus);
        c.nodeIndex = index == ISO_NO_NODE ? DTC_NO_NODE : index;
        event.source = OBD_SOURCE_ENGINE;
        event.code = OBD_ENGINE_DETAILS;
        event.param1 = g.detailNode.stackIndex;
        event.SetPayload(c);
    }
    self->Post(event);
}
