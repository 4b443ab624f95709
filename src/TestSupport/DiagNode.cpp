#include "TestSupport/DiagNode.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "DiagnosticEngines/DiagIsoLink.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "TestSupport/WaitFor.hpp"

namespace testsupport {

namespace {

std::atomic<DiagNode*> g_node{nullptr};

const char* PgnName(std::uint32_t pgn)
{
    switch (pgn) {
    case 0xFECA: return "DM1";
    case 0xFECB: return "DM2";
    case 0xFECE: return "DM5";
    case 0xD800: return "DM15";
    case 0xD700: return "DM16";
    case 0xE800: return "ACK";
    case 0xFF09: return "TLA";
    case 0xEC00: return "TP.CM";
    case 0xEB00: return "TP.DT";
    default: return nullptr;
    }
}

std::string Hex(const std::uint8_t* data, std::uint32_t length)
{
    std::string text;
    char b[4];
    for (std::uint32_t i = 0; i < length; ++i) {
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", data[i]);
        text += b;
    }
    return text;
}

// The engine's stack calls over the node's own stack, with every diagnostic
// frame it sends printed.
class PrintingPort final : public DiagStackPort {
public:
    PrintingPort(DiagNode& owner, IsoStack& stack, std::uint8_t node) : m_owner(owner), m_stack(stack), m_node(node)
    {
    }
    int SendPGN(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination, const std::uint8_t* data,
                std::uint32_t length) override
    {
        const int rc = int(m_stack.SendPGN(priority, pgn, destination, data, length, m_node));
        if (const char* name = PgnName(pgn)) {
            char head[48];
            std::snprintf(head, sizeof head, "tx %s to %02X: ", name, destination);
            m_owner.Print(head + Hex(data, length) + (rc == 0 ? "" : " (not sent)"));
        }
        if (pgn == 0xD800)
            m_owner.PrintSession();
        return rc;
    }
    int RegisterReceive(std::uint32_t pgn) override
    {
        return int(m_stack.RegisterReceivePGNCallback(pgn, &PrintingPort::OnReceive, m_node));
    }
    void UnregisterReceive(std::uint32_t pgn) override
    {
        m_stack.UnregisterReceivePGNCallback(pgn, &PrintingPort::OnReceive, m_node);
    }
    int RegisterRequest(std::uint32_t pgn) override
    {
        return int(m_stack.RegisterRequestPGNCallback(pgn, &PrintingPort::OnRequest, m_node));
    }
    void UnregisterRequest(std::uint32_t pgn) override { m_stack.RegisterRequestPGNCallback(pgn, nullptr, m_node); }
    std::uint32_t ClaimedNodes(DiagClaimedNode* out, std::uint32_t max) override
    {
        std::uint32_t n = 0;
        const std::uint32_t entries = m_stack.GetNumNodes();
        for (std::uint32_t i = 0; i < entries && i < ISO_NODE_TABLE_SIZE && n < max; ++i) {
            ISONodeEntry e{};
            if (m_stack.GetNodeEntry(std::uint8_t(i), &e) != 0 || !e.inUse)
                continue;
            out[n].address = e.address;
            out[n].bus = e.bus;
            std::memcpy(out[n].name.data(), e.name.bytes, 8);
            out[n].internal = i < ISO_MAX_INTERNAL_NODES;
            ++n;
        }
        return n;
    }
    bool TransferInProgress(std::uint32_t pgn, std::uint8_t address) override
    {
        return m_stack.IsReceiveSessionActive(pgn, address, m_node) ||
               m_stack.IsTransmitSessionActive(pgn, address, m_node);
    }
    void WatchTransport(std::uint32_t pgn, std::uint8_t source, bool on) override
    {
        m_stack.DivertTransport(pgn, source, m_node, on);
    }
    bool ReserveBroadcast() override { return m_stack.ReserveBroadcast(m_node); }
    void ReleaseBroadcast() override { m_stack.ReleaseBroadcast(m_node); }

private:
    static void OnReceive(const std::uint8_t* data, const CANFrame* frame)
    {
        if (!frame)
            return;
        const bool pdu1 = ((frame->pgn >> 8) & 0xFF) < 0xF0;
        OBDNE_Receive(frame->pgn, frame->sourceAddress, pdu1 ? frame->pduSpecific : DIAG_GLOBAL, data,
                      frame->dataLength);
    }
    static void OnRequest(std::uint32_t pgn, std::uint8_t addressToAnswer, std::uint8_t)
    {
        // A tool's clearing of the active codes repairs the controller: what
        // was switched on ends with it.
        if (pgn == kDm11)
            if (DiagNode* self = g_node)
                self->EndSwitchedFaults(addressToAnswer);
        OBDNE_OnRequest(pgn, addressToAnswer);
    }
    static constexpr std::uint32_t kDm11 = 0xFED3;

    DiagNode& m_owner;
    IsoStack& m_stack;
    std::uint8_t m_node;
};

bool Number(const std::string& text, long min, long max, long& out)
{
    if (text == "-") {
        out = 255;
        return true;
    }
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || v < min || v > max)
        return false;
    out = v;
    return true;
}

}  // namespace

// The engine's callbacks: plain functions, to the one node of the process.
struct DiagNodeCallbacks {
    static void Identification(std::uint32_t pgn, std::uint8_t addressToAnswer, std::uint8_t)
    {
        DiagNode* self = g_node;
        if (!self)
            return;
        char line[48];
        std::snprintf(line, sizeof line, "rx request %u from %02X", unsigned(pgn), addressToAnswer);
        self->Print(line);
        const DiagNodeIdentification& id = self->m_identification;
        std::vector<std::uint8_t> data;
        switch (pgn) {
        case kEcuIdentification:
            data.assign(id.ecu.begin(), id.ecu.end());
            break;
        case kSoftwareIdentification:
            data.push_back(std::uint8_t(std::count(id.software.begin(), id.software.end(), '*')));
            data.insert(data.end(), id.software.begin(), id.software.end());
            break;
        case kDiagnosticProtocol:
            data = {std::uint8_t(id.protocol), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            break;
        case kCertification:
            data = id.certification;
            break;
        default:
            return;
        }
        // Answers shorter than a frame are padded as the standard asks, except
        // a certification, which is sent as given.
        if (pgn != kCertification)
            while (data.size() < 8)
                data.push_back(0xFF);
        self->m_node.stack->SendPGN(6, pgn, addressToAnswer, data.data(), std::uint32_t(data.size()),
                                    self->m_node.node);
    }

    static constexpr std::uint32_t kEcuIdentification = 64965;
    static constexpr std::uint32_t kSoftwareIdentification = 65242;
    static constexpr std::uint32_t kDiagnosticProtocol = 64818;
    static constexpr std::uint32_t kCertification = 64834;

    static void State(int stateOrEvent, int index)
    {
        DiagNode* self = g_node;
        if (!self)
            return;
        if (stateOrEvent >= OBDNE_EVENT_FAULT_ACTIVE) {
            std::lock_guard lock(self->m_lock);
            if (index >= 0 && std::size_t(index) < self->m_table.faults.size()) {
                const OBDNE_FaultRecord& f = self->m_table.faults[std::size_t(index)];
                self->Print("fault " + std::to_string(f.spn) + "/" + std::to_string(f.fmi) +
                            (stateOrEvent == OBDNE_EVENT_FAULT_ACTIVE ? " active" : " inactive"));
            }
            return;
        }
        self->PrintSession();
    }
    static int Condition(int index)
    {
        DiagNode* self = g_node;
        if (!self)
            return 0;
        std::lock_guard lock(self->m_lock);
        return index >= 0 && std::size_t(index) < self->m_switched.size() && self->m_switched[std::size_t(index)];
    }
    static int Read(std::uint32_t address, std::uint8_t* bytes, std::uint8_t* length)
    {
        DiagNode* self = g_node;
        if (!self)
            return 0;
        std::lock_guard lock(self->m_lock);
        for (const DiagNodeAddress& a : self->m_table.addresses) {
            if (a.record.address != address)
                continue;
            if (a.record.formatFlags & OBDNE_FORMAT_TEXT) {
                *length = std::uint8_t(std::min<std::size_t>(a.text.size(), 31));
                std::memcpy(bytes, a.text.data(), *length);
            } else {
                const auto v = std::uint32_t(a.number);
                const std::uint8_t le[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                            std::uint8_t(v >> 24)};
                std::memcpy(bytes, le, 4);
                *length = 4;
            }
            return 1;
        }
        return 0;
    }
    static int Write(std::uint32_t address, const std::uint8_t* bytes, std::uint8_t length)
    {
        DiagNode* self = g_node;
        if (!self)
            return 0;
        std::string shown;
        {
            std::lock_guard lock(self->m_lock);
            DiagNodeAddress* target = nullptr;
            for (DiagNodeAddress& a : self->m_table.addresses)
                if (a.record.address == address)
                    target = target ? target : &a;
            if (!target)
                return 0;
            if (target->record.formatFlags & OBDNE_FORMAT_TEXT) {
                target->text.assign(reinterpret_cast<const char*>(bytes), length);
                shown = "\"" + target->text + "\"";
            } else {
                std::uint32_t v = 0;
                for (std::uint8_t i = 0; i < length && i < 4; ++i)
                    v |= std::uint32_t(bytes[i]) << (8 * i);
                target->number = std::int32_t(v);
                shown = std::to_string(target->number);
            }
        }
        self->Print("write " + std::to_string(address) + " = " + shown);
        return 1;
    }
};

bool ParseDiagNodeTable(std::istream& in, DiagNodeTable& table, std::string& error)
{
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first))
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (first == "fault") {
            std::string w[6];
            long v[6] = {0, 0, 0, 0, 0, 0};
            const long max[6] = {0x7FFFF, 31, 4, 3, 65535, 65535};
            int n = 0;
            while (n < 6 && words >> w[n])
                ++n;
            if (n < 5) {
                error = where + "a fault needs SPN FMI LAMP LATCH DELAYMS";
                return false;
            }
            for (int i = 0; i < n; ++i)
                if (w[i] == "-" || !Number(w[i], 0, max[i], v[i])) {
                    error = where + "bad number \"" + w[i] + "\"";
                    return false;
                }
            table.faults.push_back({1, std::uint32_t(v[0]), std::uint32_t(v[1]), std::uint32_t(v[2]),
                                    std::uint32_t(v[3]), std::uint16_t(v[4]), std::uint16_t(v[5]), 1});
            continue;
        }
        std::string w[5];
        for (auto& word : w)
            if (!(words >> word)) {
                error = where + "an address needs ADDRESS TYPE LEVEL CLASS FLAGS WIDTH VALUE";
                return false;
            }
        long v[6];
        const std::string* texts[6] = {&first, &w[0], &w[1], &w[2], &w[3], &w[4]};
        const long max[6] = {254, 6, 255, 15, 0xFFFF, 31};
        for (int i = 0; i < 6; ++i)
            if ((*texts[i] == "-" && i != 2) || !Number(*texts[i], 0, max[i], v[i])) {
                error = where + "bad number \"" + *texts[i] + "\"";
                return false;
            }
        DiagNodeAddress a;
        a.record = {1, std::uint32_t(v[0]), std::uint32_t(v[1]), std::uint8_t(v[2]), std::uint8_t(v[3]),
                    std::uint16_t(v[4]), std::uint8_t(v[5]), {0, 0, 0}};
        std::string rest;
        std::getline(words >> std::ws, rest);
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
            rest.pop_back();
        if (a.record.formatFlags & OBDNE_FORMAT_TEXT) {
            a.text = rest;
        } else {
            long value = 0;
            if (!rest.empty() && !Number(rest, -2147483647L - 1, 2147483647L, value)) {
                error = where + "bad value \"" + rest + "\"";
                return false;
            }
            a.number = std::int32_t(value);
        }
        table.addresses.push_back(a);
    }
    if (table.addresses.empty()) {
        error = "no addresses in the table";
        return false;
    }
    return true;
}

DiagNode::DiagNode(LineSink sink) : m_sink(std::move(sink)) {}

DiagNode::~DiagNode() { Stop(); }

void DiagNode::Print(const std::string& line)
{
    std::lock_guard lock(m_printLock);
    if (m_sink)
        m_sink(line);
}

void DiagNode::PrintSession()
{
    const int state = OBDNE_GetState();
    if (state < OBDNE_STATE_RUNNING)
        return;
    const int engineering = OBDNE_IsEngineeringMode();
    if (state == m_lastState && engineering == m_lastEngineering)
        return;
    m_lastState = state;
    m_lastEngineering = engineering;
    const char* text = state == OBDNE_STATE_RUNNING   ? "none"
                       : state == OBDNE_STATE_SUBMENU ? "sub-menu"
                       : engineering                  ? "engineering"
                                                      : "normal";
    Print(std::string("session: ") + text);
}

bool DiagNode::StartNode(const CANControllerConfig& controller, std::uint8_t bus, std::uint8_t address,
                         int receiverInstance, std::uint64_t name)
{
    if (name != 0)
        m_name = ISONameFromU64(name);
    else
        ISOBuildNAME(1, 2, 0, 0, 130, 0, 0, 0x2AB, 0x4D04, &m_name);
    return m_node.Start(controller, bus, address, m_name, receiverInstance);
}

int DiagNode::StartEngine(const std::string& tla, const DiagNodeTable& table)
{
    {
        std::lock_guard lock(m_lock);
        m_table = table;
        m_switched.assign(table.faults.size(), false);
    }
    DiagNode* none = nullptr;
    if (!g_node.compare_exchange_strong(none, this))
        return OBDNE_WRONG_STATE;
    m_port = std::make_unique<PrintingPort>(*this, *m_node.stack, m_node.node);
    int rc = OBDNE_Init(*m_port, DiagNameFieldsOf(m_name), tla.c_str(), 0, m_node.Address());
    if (rc == OBDNE_OK)
        rc = OBDNE_SetAddressCallbacks(&DiagNodeCallbacks::Read, nullptr, &DiagNodeCallbacks::Write);
    std::vector<OBDNE_AddressRecord> records;
    for (const DiagNodeAddress& a : table.addresses)
        records.push_back(a.record);
    if (rc == OBDNE_OK)
        rc = OBDNE_Start(std::uint32_t(records.size()), records.data(), std::uint32_t(table.faults.size()), 8, 1,
                         table.faults.data(), &DiagNodeCallbacks::State, nullptr, &DiagNodeCallbacks::Condition,
                         nullptr);
    // Faults are switched from the moment the task runs.
    if (rc == OBDNE_OK && !WaitFor([] { return OBDNE_GetState() >= OBDNE_STATE_RUNNING; }))
        rc = OBDNE_WRONG_STATE;
    const DiagNodeIdentification& id = m_identification;
    const std::pair<std::uint32_t, bool> answers[] = {
        {DiagNodeCallbacks::kEcuIdentification, !id.ecu.empty()},
        {DiagNodeCallbacks::kSoftwareIdentification, !id.software.empty()},
        {DiagNodeCallbacks::kDiagnosticProtocol, id.protocol >= 0},
        {DiagNodeCallbacks::kCertification, !id.certification.empty()}};
    for (const auto& [pgn, on] : answers)
        if (rc == OBDNE_OK && on &&
            m_node.stack->RegisterRequestPGNCallback(pgn, &DiagNodeCallbacks::Identification, m_node.node) != 0)
            rc = OBDNE_WRONG_STATE;
    if (rc != OBDNE_OK) {
        OBDNE_Stop();
        g_node = nullptr;
    }
    return rc;
}

void DiagNode::Stop()
{
    if (g_node == this) {
        OBDNE_Stop();
        g_node = nullptr;
    }
    m_node.Stop();
    m_port.reset();
}

std::string DiagNode::SetValue(std::istringstream& words)
{
    std::string addressText, valueText;
    long address = 0;
    if (!(words >> addressText) || !Number(addressText, 0, 255, address))
        return kUsage;
    std::getline(words >> std::ws, valueText);
    std::lock_guard lock(m_lock);
    for (DiagNodeAddress& a : m_table.addresses) {
        if (a.record.address != std::uint32_t(address))
            continue;
        if (a.record.formatFlags & OBDNE_FORMAT_TEXT) {
            a.text = valueText;
            return "value " + addressText + " set to \"" + valueText + "\"";
        }
        long value = 0;
        if (!Number(valueText, -2147483647L - 1, 2147483647L, value))
            return kUsage;
        a.number = std::int32_t(value);
        return "value " + addressText + " set to " + std::to_string(a.number);
    }
    return "error: no address " + addressText + " in the table";
}

std::string DiagNode::Command(const std::string& line)
{
    std::istringstream words(line);
    std::string verb, spnText, fmiText;
    long spn = 0, fmi = 0;
    if ((words >> verb) && verb == "set")
        return SetValue(words);
    if (!(words >> spnText >> fmiText) || (verb != "on" && verb != "off") ||
        !Number(spnText, 0, 0x7FFFF, spn) || !Number(fmiText, 0, 31, fmi))
        return kUsage;
    std::size_t index = 0;
    {
        std::lock_guard lock(m_lock);
        for (; index < m_table.faults.size(); ++index)
            if (m_table.faults[index].spn == std::uint32_t(spn) && m_table.faults[index].fmi == std::uint32_t(fmi))
                break;
        if (index == m_table.faults.size())
            return "error: no fault " + spnText + "/" + fmiText + " in the table";
        m_switched[index] = verb == "on";
    }
    const int rc = OBDNE_FaultSetStatus(std::uint32_t(index), verb == "on");
    if (rc != OBDNE_OK)
        return "error: the engine refused (" + std::to_string(rc) + ")";
    return "fault " + spnText + "/" + fmiText + " switched " + verb;
}

void DiagNode::EndSwitchedFaults(std::uint8_t requester)
{
    std::vector<std::uint32_t> ended;
    {
        std::lock_guard lock(m_lock);
        for (std::size_t i = 0; i < m_switched.size(); ++i)
            if (m_switched[i]) {
                m_switched[i] = false;
                ended.push_back(std::uint32_t(i));
            }
    }
    for (std::uint32_t index : ended)
        OBDNE_FaultSetStatus(index, false);
    char line[64];
    std::snprintf(line, sizeof line, "rx DM11 from %02X: %u switched faults ended", unsigned(requester),
                  unsigned(ended.size()));
    Print(line);
}

DiagNodeAddress DiagNode::ValueOf(std::uint32_t address) const
{
    std::lock_guard lock(m_lock);
    for (const DiagNodeAddress& a : m_table.addresses)
        if (a.record.address == address)
            return a;
    return {};
}

}  // namespace testsupport
