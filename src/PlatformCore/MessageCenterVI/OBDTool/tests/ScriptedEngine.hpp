#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OBDTool/COBDToolScreens.hpp"
#include "OBDTool/DiagnosticEnginePort.hpp"
#include "OBDTool/DiagnosticTables.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

namespace obdtest {

// A controller as the scripted engine lists it.
struct Controller {
    std::uint8_t bus;
    std::uint8_t address;
    const char* tla;
    std::uint16_t isoIndex;
    std::uint32_t codes = 0;  // trouble codes it reports
    bool listsCodes = true;   // whether its address list holds address 1
};

// The tool engine and the stack as the diagnostic manager sees them, answering
// at once: each command reports busy, then its outcome, through the
// callbacks the manager registered, as the engine's task would.
class ScriptedPort : public CDiagnosticEnginePort {
public:
    std::vector<Controller> controllers;
    std::vector<ISONodeEntry> isoNodes;
    std::map<std::uint8_t, std::vector<int>> selectAnswers;  // per address, in turn; the last repeats
    std::vector<std::string> calls;
    std::vector<std::uint32_t> selectTimes;
    std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> sent;  // node, bytes
    std::vector<std::uint8_t> registered;
    std::atomic<int> state{OBDTE_STATE_CLOSED};
    std::uint8_t bus = 255;
    std::uint8_t selected = 255;
    std::uint32_t asked = 0;  // codes asked for by the last GetDTCs
    std::mutex lock;

    void Notify(int s)
    {
        state = s;
        if (m_state)
            m_state(s);
    }
    void ReportCount(std::uint32_t n)
    {
        OBDTE_ReportRecord r;
        r.address = 1;
        r.fieldCount = 1;
        r.fields[0] = {OBDTE_FIELD_DTC_COUNT, std::uint16_t(n)};
        if (m_report)
            m_report(&r);
    }
    void ReportAddress(std::uint8_t address)
    {
        OBDTE_ReportRecord r;
        r.address = address;
        r.fieldCount = 1;
        r.fields[0] = {OBDTE_FIELD_NO_VALUE, 0};
        if (m_report)
            m_report(&r);
    }
    void Call(const std::string& what)
    {
        std::lock_guard l(lock);
        calls.push_back(what);
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard l(lock);
        return calls;
    }
    const Controller* Selected() const
    {
        for (const Controller& c : controllers)
            if (c.bus == bus && c.address == selected)
                return &c;
        return nullptr;
    }
    std::vector<const Controller*> OnBus() const
    {
        std::vector<const Controller*> out;
        for (const Controller& c : controllers)
            if (c.bus == bus)
                out.push_back(&c);
        return out;
    }

    int Init(std::uint8_t, const DiagNameFields&, const char* tla, std::uint8_t b, std::uint8_t) override
    {
        if (state != OBDTE_STATE_CLOSED)
            return OBDTE_WRONG_STATE;
        Call("Init " + std::to_string(b) + " " + tla);
        bus = b;
        state = OBDTE_STATE_INITIALISED;
        return OBDTE_OK;
    }
    int Open(OBDTE_StateFn s, OBDTE_ReportFn r) override
    {
        m_state = s;
        m_report = r;
        Notify(OBDTE_STATE_NODE_LIST);
        return OBDTE_OK;
    }
    int Close() override
    {
        Call("Close");
        state = OBDTE_STATE_CLOSED;
        m_state = nullptr;
        m_report = nullptr;
        return OBDTE_OK;
    }
    int ScanNodes(std::uint8_t, bool) override { return OBDTE_OK; }
    int SetSourceAddress(std::uint8_t address) override
    {
        Call("SetSourceAddress " + std::to_string(address));
        return OBDTE_OK;
    }
    int WaitForTLAReadsCompleted(std::uint32_t) override { return 1; }
    int GetState() override { return state; }
    int GetNumNodes() override { return int(OnBus().size()); }
    int GetNodeInfo(std::uint32_t index, OBDTE_NodeInfo* info) override
    {
        const auto on = OnBus();
        if (index >= on.size())
            return OBDTE_BAD_INDEX;
        *info = OBDTE_NodeInfo{};
        info->address = on[index]->address;
        std::strncpy(info->tla, on[index]->tla, 3);
        info->readable = 1;
        info->stackIndex = on[index]->isoIndex;
        return OBDTE_OK;
    }
    int SelectNode(std::uint8_t address, int) override
    {
        selectTimes.push_back(TimerServiceGetTimestamp());
        Call("SelectNode " + std::to_string(address));
        int answer = OBDTE_OK;
        auto it = selectAnswers.find(address);
        if (it != selectAnswers.end() && !it->second.empty()) {
            answer = it->second.front();
            if (it->second.size() > 1)
                it->second.erase(it->second.begin());
        }
        if (answer != OBDTE_OK)
            return answer;
        selected = address;
        Notify(OBDTE_STATE_BUSY);
        Notify(OBDTE_STATE_ADDRESS_VIEW);
        return OBDTE_OK;
    }
    int EndNodeSession() override
    {
        if (state < OBDTE_STATE_ADDRESS_VIEW)
            return OBDTE_WRONG_STATE;
        Call("EndNodeSession");
        Notify(OBDTE_STATE_BUSY);
        Notify(OBDTE_STATE_NODE_LIST);
        return OBDTE_OK;
    }
    int SelectDiagAddr(std::uint8_t address) override
    {
        if (const Controller* c = Selected(); address == 1 && c != nullptr && !c->listsCodes)
            return OBDTE_ADDRESS_NOT_AVAILABLE;
        Notify(OBDTE_STATE_BUSY);
        ReportAddress(address);
        Notify(OBDTE_STATE_ADDRESS_VIEW);
        return OBDTE_OK;
    }
    int GetNumDTCs() override
    {
        const Controller* c = Selected();
        Notify(OBDTE_STATE_BUSY);
        ReportCount(c ? c->codes : 0);
        Notify(OBDTE_STATE_ADDRESS_VIEW);
        return OBDTE_OK;
    }
    int GetDTCs(std::uint32_t count, OBDTE_DTC* codes) override
    {
        const Controller* c = Selected();
        asked = count;
        const std::uint32_t n = std::min(count, c ? c->codes : 0);
        for (std::uint32_t i = 0; i < n; ++i) {
            codes[i] = OBDTE_DTC{};
            codes[i].spn = 1000 + i;
            codes[i].fmi = std::uint8_t(i % 32);
            codes[i].active = 1;
        }
        Notify(OBDTE_STATE_BUSY);
        ReportCount(n);
        Notify(OBDTE_STATE_ADDRESS_VIEW);
        return OBDTE_OK;
    }
    int GetDiagAddrTable(int* table) override
    {
        for (int i = 0; i < 255; ++i)
            table[i] = (i % 3 == 0) ? OBDTE_KIND_PRESENT : OBDTE_KIND_ABSENT;
        return 85;
    }

    // The state each key command leads the engine to (the address view
    // unless told).
    std::map<int, int> keyStates;
    int SendKey(int key) override
    {
        Call("SendKey " + std::to_string(key));
        Notify(OBDTE_STATE_BUSY);
        const auto it = keyStates.find(key);
        Notify(it != keyStates.end() ? it->second : OBDTE_STATE_ADDRESS_VIEW);
        return OBDTE_OK;
    }
    int WriteValue(std::uint32_t value) override
    {
        Call("WriteValue " + std::to_string(std::int32_t(value)));
        Notify(OBDTE_STATE_BUSY);
        Notify(OBDTE_STATE_ADDRESS_VIEW);
        return OBDTE_OK;
    }
    int GoBack() override
    {
        Call("GoBack");
        Notify(OBDTE_STATE_BUSY);
        Notify(OBDTE_STATE_ADDRESS_VIEW);
        return OBDTE_OK;
    }
    int EnterEngineeringMode() override
    {
        Call("EnterEngineeringMode");
        Notify(OBDTE_STATE_BUSY);
        Notify(OBDTE_STATE_ADDRESS_VIEW);
        return OBDTE_OK;
    }
    int ClearDTCs() override
    {
        Call("ClearDTCs");
        for (Controller& c : controllers)
            if (c.bus == bus && c.address == selected)
                c.codes = 0;
        Notify(OBDTE_STATE_BUSY);
        Notify(OBDTE_STATE_ADDRESS_VIEW);
        return OBDTE_OK;
    }
    int ClearAllDTCs() override
    {
        Call("ClearAllDTCs " + std::to_string(bus));
        for (Controller& c : controllers)
            if (c.bus == bus)
                c.codes = 0;
        Notify(OBDTE_STATE_BUSY);
        Notify(OBDTE_STATE_NODE_LIST);
        return OBDTE_OK;
    }
    // Runs inside each code summary read, as outside news would arrive then.
    std::function<void()> duringSummary;
    // A summary read that stays busy past the manager's time-out, the
    // buffer kept as the engine keeps it for answers still to come.
    bool summaryUnanswered = false;
    std::vector<std::uint8_t*> keptSummaries;
    int GetDTCSummary(std::uint8_t* bitmap) override
    {
        if (duringSummary)
            duringSummary();
        if (summaryUnanswered) {
            keptSummaries.push_back(bitmap);
            Notify(OBDTE_STATE_BUSY);
            return OBDTE_OK;
        }
        std::memset(bitmap, 0, 32);
        for (const Controller& c : controllers)
            if (c.bus == bus && c.codes > 0)
                bitmap[c.address / 8] |= std::uint8_t(1u << (c.address % 8));
        Notify(OBDTE_STATE_BUSY);
        Notify(OBDTE_STATE_NODE_LIST);
        return OBDTE_OK;
    }
    // A report of the engine as the address view changes.
    void Report(const OBDTE_ReportRecord& r)
    {
        if (m_report)
            m_report(&r);
    }

    std::uint32_t IsoGetNumNodes() override { return std::uint32_t(isoNodes.size()); }
    std::uint32_t IsoGetNodeEntry(std::uint8_t node, ISONodeEntry* entry) override
    {
        if (node >= isoNodes.size())
            return 1;
        *entry = isoNodes[node];
        return 0;
    }
    std::uint8_t IsoGetNodeAddress(std::uint8_t node) override
    {
        return node < isoNodes.size() ? isoNodes[node].address : ISO_NULL_ADDRESS;
    }
    std::uint8_t IsoGetNodeBus(std::uint8_t node) override { return node < isoNodes.size() ? isoNodes[node].bus : 255; }
    std::uint32_t IsoGetNodeNAME(std::uint8_t, ISO_NAME* name) override
    {
        *name = ISO_NAME{};
        return 0;
    }
    std::uint8_t IsoFindNodeByAddress(std::uint8_t address, std::uint8_t b) override
    {
        for (std::size_t i = 0; i < isoNodes.size(); ++i)
            if (isoNodes[i].inUse && isoNodes[i].address == address && isoNodes[i].bus == b)
                return std::uint8_t(i);
        return ISO_NO_NODE;
    }
    std::uint32_t IsoSendPGN(std::uint8_t, std::uint32_t, std::uint8_t, const std::uint8_t* data, std::uint32_t length,
                             std::uint8_t node) override
    {
        sent.emplace_back(node, std::vector<std::uint8_t>(data, data + length));
        return 0;
    }
    std::uint32_t IsoRegisterReceive(std::uint32_t, ISOReceivePGNProc, std::uint8_t node) override
    {
        registered.push_back(node);
        return 0;
    }
    std::uint32_t IsoUnregisterReceive(std::uint32_t, ISOReceivePGNProc, std::uint8_t) override { return 0; }

    // Sets the engine's state as its task would, with the callback.
    void Report(int s) { Notify(s); }

    static ISONodeEntry Entry(std::uint8_t address, std::uint8_t bus)
    {
        ISONodeEntry e{};
        e.inUse = 1;
        e.address = address;
        e.bus = bus;
        return e;
    }

private:
    OBDTE_StateFn m_state = nullptr;
    OBDTE_ReportFn m_report = nullptr;
};

// Records each screen operation as a line.
class RecordingScreens : public COBDToolScreens {
public:
    int Initialize(VI*, char a, char b) override { return Add(std::string("Initialize ") + a + b), 0; }
    int LoadLanguagePool(char a, char b) override { return Add(std::string("LoadLanguagePool ") + a + b), 0; }
    void SetBusy(bool on) override { Add(on ? "SetBusy 1" : "SetBusy 0"); }
    void ShowCurrentMask() override { Add("ShowCurrentMask"); }
    void ShowFailureMessage(bool on) override { Add(on ? "ShowFailureMessage 1" : "ShowFailureMessage 0"); }
    void ShowRestartMessage(bool on) override { Add(on ? "ShowRestartMessage 1" : "ShowRestartMessage 0"); }
    void EnableNodeSelection(bool on) override { Add(on ? "EnableNodeSelection 1" : "EnableNodeSelection 0"); }
    void ClearNodeSelection(const CNodeTable& n) override { Add("ClearNodeSelection " + std::to_string(n.Size())); }
    void FillNodeSelection(const CNodeTable& n) override
    {
        std::string line = "FillNodeSelection";
        for (std::uint32_t i = 0; i < n.Size(); ++i)
            line += std::string(" ") + n.At(i)->GetNodeInfo().tla;
        Add(line);
    }
    void ResetNodeSelection() override { Add("ResetNodeSelection"); }
    void EnableAllCodesButton(bool on) override { Add(on ? "EnableAllCodesButton 1" : "EnableAllCodesButton 0"); }
    void FillNodeList(const CNodeTable& n) override { Add("FillNodeList " + std::to_string(n.Size())); }
    void ShowNodeList(bool on) override { Add(on ? "ShowNodeList 1" : "ShowNodeList 0"); }
    void CloseCodeDetails() override { Add("CloseCodeDetails"); }
    void ShowLeavePrompt() override { Add("ShowLeavePrompt"); }
    void LockNodeSelection() override { Add("LockNodeSelection"); }
    void ShowNodePrompt(bool on) override { Add(Flag("ShowNodePrompt", on)); }
    void ShowModeIndicator(std::uint32_t mode) override { Add("ShowModeIndicator " + std::to_string(mode)); }
    void ShowAddressList(bool on) override { Add(Flag("ShowAddressList", on)); }
    void FillAddressList(const CDiagAddressTable& addresses, bool all) override
    {
        std::lock_guard l(m_lock);
        listed.clear();
        for (std::uint32_t i = 0; i < addresses.Size(); ++i)
            if (all || addresses.At(i)->GetKind() != DIAG_ADDRESS_UNUSED)
                listed.push_back(addresses.At(i));
        m_lines.push_back("FillAddressList " + std::to_string(listed.size()) + (all ? " all" : ""));
    }
    const CDiagAddress* GetListedAddress(std::uint32_t position) const override
    {
        return position < listed.size() ? listed[position] : nullptr;
    }
    std::uint32_t AddressListTop() const override { return top; }
    std::uint32_t AddressListSize() const override { return std::uint32_t(listed.size()); }
    void UpdateAddressRow(std::uint32_t row, const CDiagAddress& a) override
    {
        Add("UpdateAddressRow " + std::to_string(row) + " " + std::to_string(a.GetNumber()) + " " + a.GetText());
    }
    void ClearValue() override { Add("ClearValue"); }
    void ShowAddressHeader(const CDiagAddress& a) override { Add("ShowAddressHeader " + std::to_string(a.GetNumber())); }
    void ShowAddressData(const CDiagAddress& a) override
    {
        Add("ShowAddressData " + std::to_string(a.GetNumber()) + " " + a.GetText());
    }
    void ShowKindPage(std::uint32_t kind, std::uint16_t pointer) override
    {
        Add("ShowKindPage " + std::to_string(kind) + " " + std::to_string(pointer));
    }
    void ShowGoToKey(bool on) override { Add(Flag("ShowGoToKey", on)); }
    void ShowEnterKey(bool on) override { Add(Flag("ShowEnterKey", on)); }
    void ShowNumberInput(bool on) override { Add(Flag("ShowNumberInput", on)); }
    void ShowValueText(bool on) override { Add(Flag("ShowValueText", on)); }
    void ShowInputKeys() override { Add("ShowInputKeys"); }
    void ShowInteractiveKeys() override { Add("ShowInteractiveKeys"); }
    void SelectNumberInput() override { Add("SelectNumberInput"); }
    void ClearNumberInputChanged() override { Add("ClearNumberInputChanged"); }
    std::int32_t NumberInputValue() const override { return numberInput; }
    void Beep() override { Add("Beep"); }
    void ShowCodeList(bool on) override { Add(Flag("ShowCodeList", on)); }
    void ShowCodesTitle(std::uint32_t mode, const CNode* node) override
    {
        Add("ShowCodesTitle " + std::to_string(mode) + (node ? std::string(" ") + node->GetNodeInfo().tla : ""));
    }
    void ShowCodesArea(std::uint16_t pointer) override { Add("ShowCodesArea " + std::to_string(pointer)); }
    void FillCodeList(const CDTCTable& codes) override { Add("FillCodeList " + std::to_string(codes.Size())); }
    void UpdateCodeDetails(CDTCTable&, const CDTCData& answer, std::uint16_t node) override
    {
        Add("UpdateCodeDetails " + std::to_string(answer.spn) + " " + std::to_string(node));
    }
    void RefreshNodeList() override { Add("RefreshNodeList"); }

    // What the list and the number input hold.
    std::vector<const CDiagAddress*> listed;
    std::uint32_t top = 0;
    std::int32_t numberInput = 0;

    std::vector<std::string> Lines()
    {
        std::lock_guard l(m_lock);
        return m_lines;
    }
    std::size_t Count(const std::string& line)
    {
        std::lock_guard l(m_lock);
        return std::size_t(std::count(m_lines.begin(), m_lines.end(), line));
    }
    void Clear()
    {
        std::lock_guard l(m_lock);
        m_lines.clear();
    }

private:
    static std::string Flag(const char* name, bool on) { return std::string(name) + (on ? " 1" : " 0"); }
    void Add(const std::string& line)
    {
        std::lock_guard l(m_lock);
        m_lines.push_back(line);
    }
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// Runs work on a thread while the stepped clock moves on in 2 ms steps
// until the work is done; the clock time that passed.
inline std::uint32_t RunStepped(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::thread t([&] {
        work();
        done = true;
    });
    std::uint32_t moved = 0;
    for (; !done; moved += 2)
        testsupport::SteppedTimerClock().Advance(2);
    t.join();
    return moved;
}

}  // namespace obdtest
