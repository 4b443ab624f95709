#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "ISO11783/CANAccess.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "NetworkInfo/CNIMNode.hpp"
#include "NetworkInfo/CNIMTable.hpp"

class CCDServBase;
class IsoStack;
class OBDTEAPIShell;

constexpr std::int32_t NIM_NO_BUS = -1;
constexpr std::int32_t NIM_CCD_BUS = 2;
// The stack's received-frame count of an address that never sent.
constexpr std::int32_t NIM_NEVER_SEEN = -1;

class CNIMBusInfo {
public:
    virtual ~CNIMBusInfo() = default;
    virtual void ResetCounters() {}
    virtual void Reserved() {}

    std::uint32_t messageCount = 0;
    std::int16_t voltage1 = 0;
    std::int16_t voltage2 = 0;
    std::uint8_t online = 1;
};

class CCANBusInfo : public CNIMBusInfo {
public:
    void ResetCounters() override;

    std::uint8_t state3 = 0;
    std::uint8_t state1 = 0;
    std::uint8_t state2 = 0;
    std::array<std::uint16_t, 4> errors{};
};

class CCCDBusInfo : public CNIMBusInfo {
public:
    void ResetCounters() override { counters.fill(0); }

    std::array<std::uint16_t, 3> counters{};
};

// The bus voltages from the analogue inputs.
class AnalogAPIShell {
public:
    std::uint32_t ReadVoltages(std::int32_t busId, CNIMBusInfo& info);
};

// The CCD bus through the CCD service.
class CCDAPIShell {
public:
    explicit CCDAPIShell(CCDServBase* service = nullptr) : m_service(service) {}
    void SetService(CCDServBase* service) { m_service = service; }
    std::uint32_t ReadCount(CCCDBusInfo& info);
    std::uint32_t ReadStatus(CCCDBusInfo& info);
    std::uint32_t ResetCounters();

private:
    CCDServBase& Service() const;
    CCDServBase* m_service;
};

class CNIMBus {
public:
    CNIMBus() = default;
    CNIMBus(const CNIMBus& other);
    CNIMBus& operator=(const CNIMBus& other);

    void SetBusId(std::int32_t id);
    std::int32_t BusId() const { return m_busId; }
    CNIMBusInfo* Info() const { return m_info.get(); }
    CCANBusInfo* CanInfo() const;
    CCCDBusInfo* CcdInfo() const;
    CNIMNodeTable& Nodes() { return *m_nodes; }

private:
    std::int32_t m_busId = NIM_NO_BUS;
    std::unique_ptr<CNIMBusInfo> m_info;
    // On the heap: 255 nodes with their details are large.
    std::unique_ptr<CNIMNodeTable> m_nodes = std::make_unique<CNIMNodeTable>();
};

// What the status, reset and scan operations read and write besides the
// table itself.
struct CNIMBusServices {
    IsoStack* stack = nullptr;  // the program's stack when none
    AnalogAPIShell* analog = nullptr;
    CCDAPIShell* ccd = nullptr;
    OBDTEAPIShell* engine = nullptr;
    // Per entry the bus-counter reset, then per entry the node-counter reset.
    std::array<DateTime, 6>* stamps = nullptr;
};

// The three buses: entry 0 CAN bus 1, entry 1 CAN bus 0, entry 2 the CCD
// bus; an absent bus keeps id -1.
class CNIMBusTable : public CNIMTable<CNIMBus, 3> {
public:
    virtual ~CNIMBusTable() = default;
    void SetServices(const CNIMBusServices& services) { m_services = services; }
    std::uint32_t Initialize(bool bus0, bool bus1, bool ccd);
    // The entry of a bus id, -1 for none.
    static std::int32_t EntryOf(std::int32_t busId);
    CNIMBus* ByBusId(std::int32_t busId);

    void UpdateStatus(std::int32_t busId);
    void ResetBusCounters(std::int32_t busId);
    void ResetNodeCounters(std::int32_t busId);
    void ClearNodes(std::int32_t busId);
    // True when a node was added, named or gave up on its name.
    bool ScanNodes(std::int32_t busId);

    // The tool's task and its data updater both read and write the buses'
    // information and their nodes, and the engine's task writes the
    // details read: every access to a record takes this lock. It is a
    // leaf: held only while a record is read, copied or stored, never while
    // the stack, the engine, the screen or another task is waited on.
    std::mutex& RecordsLock() const { return m_records; }
    // The buses are set up once, under the lock, by Initialize; the copies
    // below may be asked for before that, from any thread.
    //
    // The node's record as it stands; false when the bus does not list the
    // address.
    bool CopyNode(std::int32_t busId, std::uint8_t address, CNIMNode& out);
    // The bus's information as it stands; false for an absent bus.
    bool CopyInfo(std::int32_t busId, CCANBusInfo& can, CCCDBusInfo& ccd, bool& isCcd);
    // Whether the bus lists each address.
    std::array<bool, 256> ListedAddresses(std::int32_t busId);

protected:
    // The CAN bus information of the stack (0 when read).
    virtual std::uint32_t ReadBusStatus(std::uint32_t bus, CANBusStatus& status);

private:
    IsoStack& Stack() const;
    CNIMBusServices m_services;
    mutable std::mutex m_records;
};
