#include "NetworkInfo/OBDTEAPIShell.hpp"

#include <algorithm>
#include <cstring>

#include "DiagnosticEngines/DiagIsoLink.hpp"
#include "IdentificationResponder/IdentificationResponder.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkInfo/CStopFlag.hpp"
#include "NetworkInfo/NIMEvent.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

std::atomic<OBDTEAPIShell*> g_shell{nullptr};

constexpr std::uint32_t kPollMs = 10;
constexpr std::uint32_t kAnswerPolls = 200;
constexpr std::uint32_t kRequestGapMs = 100;
constexpr std::uint32_t kSelectWaitMs = 2000;
constexpr std::uint32_t kAddressWaitMs = 1000;
constexpr std::uint32_t kFailedToNodeListMs = 3000;
constexpr std::uint32_t kUnknownNodeTries = 300;
constexpr std::uint32_t kRequestFunction = 1;
constexpr std::uint32_t kReadEnd = 0xFFFF;
constexpr std::uint8_t kRequestPriority = 6;

const std::uint32_t kIdentificationPgns[4] = {NIM_PGN_ECU_IDENTIFICATION, NIM_PGN_SOFTWARE_IDENTIFICATION,
                                              NIM_PGN_DIAGNOSTIC_PROTOCOL, NIM_PGN_CERTIFICATION};

// Nothing of it is printed: the traces of this module are off.
template <typename... Args> void Trace(const char* format, Args... args) { DebugPrintfOff(format, args...); }

// Fields end at each separator; what follows the last one is not a field.
// A field longer than it is kept is cut.
std::vector<std::string> SplitFields(const std::uint8_t* data, std::uint32_t length)
{
    std::vector<std::string> fields;
    std::string field;
    for (std::uint32_t i = 0; i < length; ++i) {
        const char c = char(data[i]);
        if (c == '*') {
            fields.push_back(field);
            field.clear();
        } else if (field.size() < NIM_ID_FIELD_SIZE) {
            field += c;
        }
    }
    return fields;
}

}  // namespace

OBDTEAPIShell::OBDTEAPIShell() { g_shell = this; }

OBDTEAPIShell::~OBDTEAPIShell()
{
    if (m_state != OBDTE_STATE_CLOSED && m_engine->Close() != OBDTE_OK)
        DebugPrintf("Network Info: ERROR - couldn't close OBDTEShell in ~OBDTEAPIShell()\n");
    UnregisterAnswers();
    OBDTEAPIShell* self = this;
    g_shell.compare_exchange_strong(self, nullptr);
}

void OBDTEAPIShell::UnregisterAnswers()
{
    if (!m_requestsRegistered)
        return;
    for (std::uint32_t pgn : kIdentificationPgns)
        Stack().UnregisterReceivePGNCallback(pgn, &AnswerCallback, m_requestNode);
    for (std::uint8_t node = 0; node < ISO_MAX_INTERNAL_NODES; ++node)
        if (m_otherAnswerNodes >> node & 1u)
            for (std::uint32_t pgn : kIdentificationPgns)
                Stack().UnregisterReceivePGNCallback(pgn, &AnswerCallback, node);
    m_otherAnswerNodes = 0;
    m_requestsRegistered = false;
}

IsoStack& OBDTEAPIShell::Stack() const { return m_stack != nullptr ? *m_stack : ISOTheStack(); }

void OBDTEAPIShell::SetOwnNodes(const std::atomic<std::uint32_t>* bus0, const std::atomic<std::uint32_t>* bus1)
{
    m_ownNodes[0] = bus0;
    m_ownNodes[1] = bus1;
}

bool OBDTEAPIShell::Stopped() const { return m_stop != nullptr && m_stop->IsSet(); }

bool OBDTEAPIShell::Sleep(std::uint32_t ms) const
{
    if (m_stop != nullptr)
        return !m_stop->Wait(ms);
    TimeBaseSleep(ms);
    return true;
}

void OBDTEAPIShell::StateCallback(int state)
{
    if (OBDTEAPIShell* shell = g_shell.load())
        shell->m_state = state;
}

void OBDTEAPIShell::ReportCallback(const OBDTE_ReportRecord* report)
{
    if (OBDTEAPIShell* shell = g_shell.load(); shell != nullptr && report != nullptr)
        shell->Report(*report);
}

void OBDTEAPIShell::Report(const OBDTE_ReportRecord& report)
{
    if (report.fieldCount == 0 ||
        (report.fields[0].type != OBDTE_FIELD_TEXT && report.fields[0].type != OBDTE_FIELD_NUMBER))
        return;
    char text[NIM_DETAIL_TEXT_SIZE] = {};
    std::memcpy(text, report.text, sizeof text - 1);
    const char* start = text;
    while (*start == ' ')
        ++start;
    std::lock_guard lock(m_lock);
    if (m_nodeBeingRead != nullptr) {
        std::lock_guard records(*m_records);
        m_nodeBeingRead->obd.SetByAddress(report.address, start);
    }
}

std::uint32_t OBDTEAPIShell::Open(std::uint8_t bus)
{
    if (bus > 1)
        bus = 254;
    if (m_state != OBDTE_STATE_CLOSED)
        Close();
    if (bus > 1)
        return 0;
    const std::uint32_t own = m_ownNodes[bus] != nullptr ? m_ownNodes[bus]->load() : 0;
    const std::uint8_t node = std::uint8_t(own);
    ISO_NAME name{};
    Stack().GetNodeNAME(node, &name);
    const std::uint8_t address = Stack().GetNodeAddress(node);
    if (m_engine->Init(Stack(), node, DiagNameFieldsOf(name), bus == 0 ? "VTv" : "VTi", bus, address) != OBDTE_OK)
        return 0;
    m_engine->ScanNodes(bus, true);
    if (m_engine->Open(&StateCallback, &ReportCallback) != OBDTE_OK) {
        m_engine->Close();
        return 0;
    }
    m_state = m_engine->GetState();
    while (!m_engine->TLAReadsCompleted() && m_engine->GetState() != OBDTE_STATE_CLOSED)
        TimeBaseSleep(kPollMs);
    m_currentBus = bus;
    return 0;
}

void OBDTEAPIShell::Close()
{
    if (m_state == OBDTE_STATE_CLOSED)
        return;
    m_engine->Close();
    m_state = OBDTE_STATE_CLOSED;
}

std::uint32_t OBDTEAPIShell::LookUpName(CNIMNode& node)
{
    while (!m_engine->TLAReadsCompleted()) {
        if (m_engine->GetState() == OBDTE_STATE_CLOSED || !Sleep(kPollMs))
            return NIM_ERR_ENGINE;
    }
    std::uint8_t address = 0;
    {
        std::lock_guard records(*m_records);
        address = node.address;
    }
    const int count = m_engine->GetNumNodes();
    for (int i = 0; i < count; ++i) {
        OBDTE_NodeInfo info;
        if (m_engine->GetNodeInfo(std::uint32_t(i), &info) != OBDTE_OK)
            return NIM_ERR_ENGINE;
        if (info.address != address)
            continue;
        std::lock_guard records(*m_records);
        node.inNamesTable = 1;
        node.SetName(std::string(info.tla, strnlen(info.tla, sizeof info.tla)).c_str());
        if (info.readable)
            node.detailsCapable = 1;
        break;
    }
    return 0;
}

std::uint32_t OBDTEAPIShell::BusOfOwnNode(std::uint32_t nodeIndex, std::uint8_t& bus) const
{
    bus = nodeIndex < ISO_NODE_TABLE_SIZE ? Stack().GetNodeBus(std::uint8_t(nodeIndex)) : 254;
    return bus > 1 ? NIM_ERR_ENGINE : 0;
}

std::uint32_t OBDTEAPIShell::NamesTableChanged(std::uint32_t nodeIndex)
{
    std::uint8_t bus;
    if (BusOfOwnNode(nodeIndex, bus) != 0) {
        DebugPrintf("Network Info: ERROR - invalid node handle in OBDToolEngineNamesTableChanged (%d)\n",
                    int(nodeIndex));
        return NIM_ERR_ENGINE;
    }
    if (bus == m_currentBus && IsOpen())
        m_engine->ScanNodes(bus, true);
    return 0;
}

std::uint32_t OBDTEAPIShell::AddressConflict(std::uint32_t nodeIndex, std::uint8_t address)
{
    std::uint8_t bus;
    if (BusOfOwnNode(nodeIndex, bus) != 0) {
        DebugPrintf("Network Info: ERROR - invalid node handle in OBDToolEngineAdressConflict (%d)\n", int(nodeIndex));
        return NIM_ERR_ENGINE;
    }
    if (bus == m_currentBus && IsOpen())
        m_engine->SetSourceAddress(address);
    return 0;
}

std::uint32_t OBDTEAPIShell::WaitOBDTE(std::uint32_t timeoutMs)
{
    std::uint32_t left = timeoutMs;
    while (m_state == OBDTE_STATE_BUSY && left > 1) {
        if (!Sleep(1))
            return NIM_ERR_ENGINE;
        --left;
    }
    if (left > 1 && m_state != OBDTE_STATE_FAILED)
        return 0;
    Trace("Network Info: ERROR - WaitOBDTE failed (rc=%08x, timeout=%d)\n", unsigned(NIM_ERR_ENGINE), int(left));
    if (m_state == OBDTE_STATE_FAILED)
        for (std::uint32_t i = 0; i < 999 && m_state != OBDTE_STATE_NODE_LIST; ++i)
            if (!Sleep(1))
                break;
    return NIM_ERR_ENGINE;
}

std::uint32_t OBDTEAPIShell::SelectNode(CNIMNode& node)
{
    std::uint8_t address = 0;
    {
        std::lock_guard lock(m_lock);
        m_nodeBeingRead = nullptr;
        std::lock_guard records(*m_records);
        address = node.address;
    }
    if (m_state == OBDTE_STATE_FAILED) {
        std::uint32_t waited = 0;
        while (m_state != OBDTE_STATE_NODE_LIST) {
            if (waited++ >= kFailedToNodeListMs || !Sleep(1))
                return NIM_ERR_SELECT_TIMEOUT;
        }
    }
    int r = m_engine->SelectNode(address, 0);
    for (std::uint32_t tries = 1; r == OBDTE_TLA_UNKNOWN; ++tries) {
        if (tries >= kUnknownNodeTries || !Sleep(kPollMs))
            return NIM_ERR_SELECT_TIMEOUT;
        r = m_engine->SelectNode(address, 0);
    }
    if (r != OBDTE_OK)
        return NIM_ERR_ENGINE | std::uint32_t(r);
    m_state = m_engine->GetState();
    if (const std::uint32_t w = WaitOBDTE(kSelectWaitMs))
        return w;
    std::lock_guard lock(m_lock);
    m_nodeBeingRead = &node;
    return 0;
}

std::uint32_t OBDTEAPIShell::GoBack(CNIMNode& node)
{
    node.obd.readState = NIM_READ_ABANDONED;
    {
        std::lock_guard lock(m_lock);
        m_nodeBeingRead = nullptr;
    }
    const int r = m_engine->EndNodeSession();
    if (r != OBDTE_OK && r != OBDTE_WRONG_STATE)
        return NIM_ERR_ENGINE | std::uint32_t(r);
    if (r == OBDTE_OK)
        m_state = m_engine->GetState();
    return WaitOBDTE(kAddressWaitMs);
}

void OBDTEAPIShell::DetailStep(CNIMNode& node)
{
    bool capable = false;
    {
        std::lock_guard records(*m_records);
        capable = node.detailsCapable != 0;
    }
    if (!capable) {
        node.obd.readState = NIM_READ_DONE;
        return;
    }
    std::uint32_t r = 0;
    if (node.obd.readState == NIM_READ_NOT_STARTED) {
        r = SelectNode(node);
        if (r == 0) {
            m_supported.fill(OBDTE_KIND_ABSENT);
            if (m_engine->GetDiagAddrTable(m_supported.data()) == 0)
                r = NIM_ERR_NO_ADDRESSES;
        }
        if (r == 0) {
            m_readPosition = 0;
            node.obd.readState = NIM_READ_READING;
        }
    } else if (node.obd.readState == NIM_READ_READING) {
        const std::uint32_t address = m_readPosition < NIM_READ_ORDER.size() ? NIM_READ_ORDER[m_readPosition] : kReadEnd;
        if (address == kReadEnd) {
            node.obd.readState = NIM_READ_DONE;
            {
                std::lock_guard lock(m_lock);
                m_nodeBeingRead = nullptr;
            }
            if (m_engine->EndNodeSession() == OBDTE_OK) {
                m_state = m_engine->GetState();
                WaitOBDTE(kAddressWaitMs);
            }
            return;
        }
        if (m_supported[address] == OBDTE_KIND_ABSENT) {
            ++m_readPosition;
            return;
        }
        const int sent = m_engine->SelectDiagAddr(std::uint8_t(address));
        if (sent != OBDTE_OK) {
            r = NIM_ERR_ENGINE | std::uint32_t(sent);
        } else {
            m_state = m_engine->GetState();
            r = WaitOBDTE(kAddressWaitMs);
        }
        if (r == 0)
            ++m_readPosition;
    }
    if (r != 0)
        node.obd.readState = NIM_READ_FAILED;
}

std::uint8_t OBDTEAPIShell::RequestNode() const
{
    return m_requestNodeOverride != 254 ? m_requestNodeOverride : NetworkSettingsGetClaimedAddress(kRequestFunction);
}

std::uint32_t OBDTEAPIShell::IDResponder(CNIMNode& node, std::int32_t bus)
{
    std::uint32_t result = 0;
    {
        std::lock_guard lock(m_lock);
        m_answers.ecu = m_answers.software = m_answers.protocol = m_answers.certification = false;
    }
    if (!m_requestsRegistered) {
        m_requestNode = RequestNode();
        for (std::uint32_t pgn : kIdentificationPgns) {
            if (Stack().RegisterReceivePGNCallback(pgn, &AnswerCallback, m_requestNode) != 0) {
                Trace("\n\nIDResponder: WARNING - Couldn't register PGN 0x%04x (NodeHandle=%d)\n\n", unsigned(pgn),
                      int(m_requestNode));
                result = 81;
            }
        }
        m_requestsRegistered = true;
    }
    // One of the display's own nodes: a node does not hear its own frames,
    // so what its identification responder would answer is taken here.
    std::uint8_t address = 0;
    bool named = false;
    {
        std::lock_guard records(*m_records);
        address = node.address;
        named = node.inNamesTable != 0;
    }
    const std::uint8_t ownIndex = Stack().FindNodeByAddress(address, std::uint8_t(bus), 0);
    if (ownIndex < ISO_MAX_INTERNAL_NODES) {
        AnswerOwnNode();
    } else {
        if (!named)
            return NIM_ERR_ENGINE;
        RequestIdentification(address, bus);
    }
    const std::uint8_t entryIndex = Stack().FindNodeByAddress(address, std::uint8_t(bus), 0);
    ISONodeEntry entry{};
    if (entryIndex == ISO_NO_NODE || Stack().GetNodeEntry(entryIndex, &entry) != 0)
        return result;
    const Answers a = LastAnswers();
    std::lock_guard records(*m_records);
    node.iso.SetName(ISONameToU64(entry.name));
    if (a.ecu)
        node.iso.SetECUIdentification(a.ecuFields);
    if (a.software)
        node.iso.SetSoftwareIdentification(a.softwareFields);
    if (a.protocol)
        node.iso.SetProtocolByte(a.protocolByte);
    if (a.certification)
        node.iso.SetCertification(a.certificationValue);
    return result;
}

void OBDTEAPIShell::AnswerOwnNode()
{
    const std::string ecu = IdentificationEcuText();
    const std::string software = IdentificationSoftwareText();
    std::lock_guard lock(m_lock);
    Answers& a = m_answers;
    std::vector<std::string> fields = SplitFields(reinterpret_cast<const std::uint8_t*>(ecu.data()),
                                                  std::uint32_t(ecu.size()));
    if (fields.size() >= 3) {
        a.ecuFields = std::move(fields);
        a.ecu = true;
    }
    if (!software.empty()) {
        a.softwareFields = SplitFields(reinterpret_cast<const std::uint8_t*>(software.data()),
                                       std::uint32_t(software.size()));
        a.software = true;
    }
    // The display's responder answers the protocol group with 1.
    a.protocolByte = 1;
    a.protocol = true;
    a.all = false;
}

// Sends the four requests from the display's node on the node's bus and
// waits for the answers.
void OBDTEAPIShell::RequestIdentification(std::uint8_t address, std::int32_t bus)
{
    // The request node lies on one bus: a node of the other bus is asked
    // from the display's own node there.
    std::uint8_t from = m_requestNode;
    if (bus >= 0 && bus <= 1 && m_ownNodes[bus] != nullptr && Stack().GetNodeBus(from) != std::uint8_t(bus)) {
        from = std::uint8_t(m_ownNodes[bus]->load());
        RegisterAnswersOn(from);
    }
    {
        std::lock_guard lock(m_lock);
        m_answers.all = false;
        m_idAddress = address;
        m_idBus = bus;
        m_requestsOut = true;
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint8_t request[3] = {std::uint8_t(kIdentificationPgns[i]), std::uint8_t(kIdentificationPgns[i] >> 8),
                                         std::uint8_t(kIdentificationPgns[i] >> 16)};
        Stack().SendPGN(kRequestPriority, NIM_PGN_REQUEST, address, request, sizeof request, from);
        if (i < 3 && !Sleep(kRequestGapMs))
            break;
    }
    bool all = LastAnswers().all;
    // The 200 polls are counted on the time base, so that a late wake-up
    // does not stretch the wait.
    const std::uint32_t pollStart = TimerServiceGetTimestamp();
    while (!all && !Stopped()) {
        const std::uint32_t waited = TimerServiceElapsed(pollStart);
        if (waited >= kAnswerPolls * kPollMs) {
            const Answers a = LastAnswers();
            auto yes = [](bool b) { return b ? "Yes" : "No"; };
            Trace("\n<OBDTEAPIShell> PGN requests timed out!");
            Trace("\n   ECU Id Info      : %s.", yes(a.ecu));
            Trace("\n   ECU Sw Id Info   : %s.", yes(a.software));
            Trace("\n   ECU Diag protocol: %s.", yes(a.protocol));
            Trace("\n   ECU Cert info    : %s.", yes(a.certification));
            Trace("\n");
            m_timeouts.fetch_add(1);
            m_lastTimeout = TimerServiceGetTimestamp();
            break;
        }
        if (!Sleep(std::min<std::uint32_t>(kPollMs, kAnswerPolls * kPollMs - waited)))
            break;
        all = LastAnswers().all;
    }
    {
        std::lock_guard lock(m_lock);
        m_requestsOut = false;
    }
}

void OBDTEAPIShell::RegisterAnswersOn(std::uint8_t node)
{
    if (node >= ISO_MAX_INTERNAL_NODES || node == m_requestNode || (m_otherAnswerNodes >> node & 1u))
        return;
    for (std::uint32_t pgn : kIdentificationPgns)
        Stack().RegisterReceivePGNCallback(pgn, &AnswerCallback, node);
    m_otherAnswerNodes |= 1u << node;
}

OBDTEAPIShell::Answers OBDTEAPIShell::LastAnswers() const
{
    std::lock_guard lock(m_lock);
    return m_answers;
}

void OBDTEAPIShell::AnswerCallback(const std::uint8_t* data, const CANFrame* frame)
{
    if (OBDTEAPIShell* shell = g_shell.load(); shell != nullptr && data != nullptr && frame != nullptr)
        shell->Answer(data, *frame);
}

void OBDTEAPIShell::Answer(const std::uint8_t* data, const CANFrame& frame)
{
    // Inside the stack's delivery the frame's bus is the receiving node.
    const std::uint8_t bus = Stack().GetNodeBus(frame.bus);
    const std::uint32_t length = frame.dataLength;
    std::lock_guard lock(m_lock);
    if (!m_requestsOut || frame.sourceAddress != m_idAddress || std::int32_t(bus) != m_idBus)
        return;
    Answers& a = m_answers;
    switch (frame.pgn) {
    case NIM_PGN_DIAGNOSTIC_PROTOCOL:
        if (length >= 1) {
            a.protocolByte = data[0];
            a.protocol = true;
        }
        break;
    case NIM_PGN_CERTIFICATION:
        if (length == 8) {
            std::uint64_t value = 0;
            for (int i = 7; i >= 0; --i)
                value = value << 8 | data[i];
            a.certificationValue = value;
            a.certification = true;
        } else {
            Trace("\nOBDTEAPIShell: The responded certification message was too short (%d: bytesdelivered; "
                  "expected: 8).",
                  int(length));
        }
        break;
    case NIM_PGN_ECU_IDENTIFICATION: {
        std::vector<std::string> fields = SplitFields(data, length);
        if (fields.size() >= 3) {
            a.ecuFields = std::move(fields);
            a.ecu = true;
        } else {
            Trace("\nOBDTEAPIShell: ERROR! Less than 3 data fields were transmitted in the ECU software ID "
                  "response!");
        }
        break;
    }
    case NIM_PGN_SOFTWARE_IDENTIFICATION: {
        // The standard's layout leads with the number of fields.
        const std::uint32_t skip = length >= 1 && data[0] < 0x20 ? 1 : 0;
        a.softwareFields = SplitFields(data + skip, length - skip);
        a.software = true;
        break;
    }
    default:
        Trace("\nOBDTEAPIShell: Received invalid ISO PGN (%X).", unsigned(frame.pgn));
        return;
    }
    a.all = a.ecu && a.software && a.protocol && a.certification;
}
