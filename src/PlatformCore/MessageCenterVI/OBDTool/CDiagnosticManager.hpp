#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "CANController/CANFrame.hpp"
#include "DiagnosticEngines/OBDTE.hpp"
#include "OBDTool/CUseful/CQueue.hpp"
#include "OBDTool/DiagnosticEnginePort.hpp"
#include "OBDTool/DiagnosticTables.hpp"
#include "OBDTool/OBDEvent.hpp"

// Error codes of the tool core: module in the upper 16 bits, error below.
constexpr std::uint32_t OBD_ERR_ENGINE = 0x05070000;
constexpr std::uint32_t OBD_ERR_NO_BUS_SELECTED = 0x05070002;
constexpr std::uint32_t OBD_ERR_NO_NODE = 0x05060001;
constexpr std::uint32_t OBD_ERR_UNKNOWN_BUS = 0x05060003;

constexpr std::uint32_t OBD_MAX_DTCS = 500;
constexpr std::uint32_t OBD_PGN_DTC_DETAILS = 0x1EF00;
// Tries of a node selection while the engine does not know the node's name
// yet, 10 ms apart.
constexpr std::uint32_t OBD_SELECT_NODE_TRIES = 300;

// The OBD tool's only user of the tool engine: each operation gives one
// engine command and waits, polling the engine's state on the time base,
// until the engine is no longer busy or the command's time-out passes, then
// fills the tool's tables from what the engine delivered. The engine's
// callbacks become events of the tool's queue. All waits end at once on a
// quit request.
class CDiagnosticManager {
public:
    struct Links {
        CCANBusTable* buses = nullptr;
        CNodeTable* nodes = nullptr;
        CDiagAddressTable* addresses = nullptr;
        CDTCTable* codes = nullptr;
        CQueue<OBDEvent_T>* queue = nullptr;
        // The message center's nodes on bus 0 and bus 1 (254 none).
        const std::atomic<std::uint32_t>* vehicleNode = nullptr;
        const std::atomic<std::uint32_t>* terminalNode = nullptr;
    };

    CDiagnosticManager();
    virtual ~CDiagnosticManager();
    CDiagnosticManager(const CDiagnosticManager&) = delete;
    CDiagnosticManager& operator=(const CDiagnosticManager&) = delete;

    void SetLinks(const Links& links) { m_links = links; }
    // Null restores the engine and the program's stack.
    void SetPort(CDiagnosticEnginePort* port);
    CDiagnosticEnginePort& Port() { return *m_port; }

    std::uint32_t Initialize();
    void Reset();
    void BuildBusTable();
    std::uint32_t StartEngine();
    void StopEngine();
    std::uint32_t SelectBus(std::uint8_t bus);
    void BuildNodeTable();
    std::uint32_t BuildTables();
    std::uint32_t ConnectNode(CNode* node);
    std::uint32_t EndSession();
    // Virtual for the data update task's tests, which script selections.
    virtual std::uint32_t SelectAddress(const CDiagAddress& address);
    std::uint32_t ReadAddressTable(bool all);
    std::uint32_t ReadDTCs(bool emptyFirst);
    std::uint32_t ClearDTCs();
    std::uint32_t ReadDTCsFromAllDevices();
    std::uint32_t ReadActiveDTCFlags();
    // Appends the codes of the node's last DM1 broadcast (for a controller
    // whose codes cannot be read through memory access); an error when the
    // engine heard none from it.
    std::uint32_t ReadBroadcastDTCs(CNode* node);

    std::uint32_t SendKey(int key);
    std::uint32_t GoBack();
    std::uint32_t WriteValue(std::uint32_t value);
    std::uint32_t ClearAllDTCs();
    std::uint32_t EnterEngineeringMode();

    void SetMode(int mode) { m_engineering = mode == 1 || mode == 2; }
    bool GetEngineeringFlag() const { return m_engineering; }
    void SetNodeDTCFlag(std::uint8_t value, bool both);
    // Marks a record of the node table, under the table's lock.
    void SetHasCodes(CNode& node, std::uint8_t value);
    bool FindNode(std::uint8_t address, OBDTE_NodeInfo& out);
    std::uint8_t GetSelectedBus() const { return m_selectedBus; }
    bool NodeSelected() const { return m_currentNode.GetAddress() != 255; }
    // The tool's task's own view; CurrentNode is any other thread's.
    const CNode& GetCurrentNode() const { return m_currentNode; }
    CNode CurrentNode() const;
    CNode* GetSelectedNode() const { return m_selectedNode; }
    void ResetCurrentNode() { SetCurrentNode(CNode()); }
    const CDiagAddress& GetCurrentAddress() const { return m_currentAddress; }
    // The state the engine last reported (2 closed after a reset).
    int GetEngineState() const;

    std::uint32_t WaitOBDTE(std::uint32_t timeoutMs, bool waitForReport);
    std::uint32_t RequestDTCDetails(const CDTCData& code, const OBDTE_NodeInfo& node);

    // Any thread: every wait of the manager ends now and fails.
    void Quit() { m_quit = true; }
    bool Quitting() const { return m_quit; }

    static void OnEngineState(int state);
    static void OnEngineReport(const OBDTE_ReportRecord* report);
    static void OnProprietaryMessage(const std::uint8_t* data, const CANFrame* frame);

private:
    std::uint8_t NodeOfBus(std::uint8_t bus) const;
    std::uint8_t VehicleNode() const;
    std::uint8_t TerminalNode() const;
    void RegisterDetails(bool on);
    void Post(const OBDEvent_T& event);
    // False when the quit came first.
    bool Sleep(std::uint32_t ms);
    template <typename Rotation> void ForEachBus(Rotation visit);
    void SetCurrentNode(const CNode& node);

    Links m_links;
    CDiagnosticEnginePort m_ownPort;
    CDiagnosticEnginePort* m_port = &m_ownPort;
    std::uint8_t m_selectedBus = OBD_NO_BUS;
    // Written only by the tool's task, under the lock.
    mutable std::mutex m_currentLock;
    CNode m_currentNode;
    CNode* m_selectedNode = nullptr;
    CDiagAddress m_currentAddress;
    bool m_engineering = false;
    std::array<OBDTE_DTC, OBD_MAX_DTCS> m_codeBuffer{};
    // The engine keeps writing the code summary after a read's time-out, as
    // late answers arrive: it must live as long as the manager.
    std::array<std::uint8_t, 32> m_summaryBuffer{};
    std::atomic<bool> m_quit{false};
    bool m_detailsRegistered = false;
    // This manager opened the engine: Network Info opens the same one, and
    // stopping must not close it under Network Info.
    bool m_engineOpened = false;
};
