#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "DiagnosticEngines/OBDTE.hpp"

// What the OBD tool has learned about the network: the buses it can reach,
// the controllers on them, the diagnostic addresses of the selected
// controller and the trouble codes read. Records are handed out as pointers
// into their table; any Add or Clear may move them, so holders refresh them
// after the table changes.
//
// The tool's task is a table's only writer and reads it as it likes; any
// other thread reads it through Copy. The task's changes, whether through
// the table or through a record it points to (under Hold), take the lock,
// held only while a record changes.
template <typename T> class CDiagnosticTable {
public:
    CDiagnosticTable() = default;
    virtual ~CDiagnosticTable() = default;

    void Clear()
    {
        std::lock_guard lock(m_lock);
        m_records.clear();
    }
    void Add(const T& record)
    {
        std::lock_guard lock(m_lock);
        m_records.push_back(record);
    }
    std::uint32_t Size() const { return std::uint32_t(m_records.size()); }
    T* At(std::uint32_t index) { return index < m_records.size() ? &m_records[index] : nullptr; }
    const T* At(std::uint32_t index) const { return index < m_records.size() ? &m_records[index] : nullptr; }
    // The records as they stand, for a thread other than the tool's task.
    std::vector<T> Copy() const
    {
        std::lock_guard lock(m_lock);
        return m_records;
    }
    [[nodiscard]] std::unique_lock<std::mutex> Hold() const { return std::unique_lock(m_lock); }

protected:
    mutable std::mutex m_lock;
    std::vector<T> m_records;
};

constexpr std::uint8_t OBD_NO_BUS = 255;

class CCANBus {
public:
    CCANBus() = default;
    explicit CCANBus(std::uint8_t bus) : m_bus(bus) {}
    virtual ~CCANBus() = default;
    std::uint8_t GetBus() const { return m_bus; }
    void SetBus(std::uint8_t bus) { m_bus = bus; }

private:
    std::uint8_t m_bus = OBD_NO_BUS;
};

class CNode {
public:
    CNode() = default;
    CNode(const OBDTE_NodeInfo& info, std::uint8_t bus) : m_info(info), m_bus(bus) {}
    virtual ~CNode() = default;

    void Reset() { *this = CNode(); }
    bool operator==(const CNode& other) const;

    const OBDTE_NodeInfo& GetNodeInfo() const { return m_info; }
    void SetNodeInfo(const OBDTE_NodeInfo& info) { m_info = info; }
    std::uint8_t GetAddress() const { return m_info.address; }
    void SetAddress(std::uint8_t address) { m_info.address = address; }
    std::uint16_t GetIsoIndex() const { return m_info.stackIndex; }
    std::uint8_t GetHasCodes() const { return m_hasCodes; }
    void SetHasCodes(std::uint8_t value) { m_hasCodes = value; }
    std::uint8_t GetBus() const { return m_bus; }
    void SetBus(std::uint8_t bus) { m_bus = bus; }

private:
    // Engine node info with address 255, no name, instance 0xFFFF.
    OBDTE_NodeInfo m_info = ResetInfo();
    std::uint8_t m_hasCodes = 0;
    std::uint8_t m_bus = OBD_NO_BUS;
    std::uint8_t m_spare = 255;

    static OBDTE_NodeInfo ResetInfo()
    {
        OBDTE_NodeInfo info;
        info.address = 255;
        return info;
    }
};

// Kinds of a diagnostic address as the screens name them.
enum CDiagAddressKind : std::uint32_t {
    DIAG_ADDRESS_UNUSED = 0,
    DIAG_ADDRESS_UNKNOWN = 1,
    DIAG_ADDRESS_DEVICE_ID = 2,
    DIAG_ADDRESS_RECALL_CODES = 3,
    DIAG_ADDRESS_DATA = 4,
    DIAG_ADDRESS_SYSTEM_BEEP = 5,
    DIAG_ADDRESS_BEEP = 6,
    DIAG_ADDRESS_INPUT = 7,
    DIAG_ADDRESS_INTERACTIVE = 8,
};

constexpr std::uint32_t DIAG_ADDRESS_TEXT_SIZE = 32;

class CDiagAddress {
public:
    CDiagAddress() = default;
    explicit CDiagAddress(std::uint32_t number) : m_number(number) {}
    virtual ~CDiagAddress() = default;

    void Reset() { *this = CDiagAddress(); }
    bool operator==(const CDiagAddress& other) const;

    // Copies 1 to 32 bytes as they are; anything else changes nothing. No
    // terminator is added: the text is zero-filled first.
    void SetText(const char* bytes, std::uint32_t length);
    // Always terminated for readers, even after 32 bytes were set.
    const char* GetText() const { return m_text; }
    std::uint32_t GetKind() const { return m_kind; }
    void SetKind(std::uint32_t kind) { m_kind = kind; }
    std::uint32_t GetNumber() const { return m_number; }
    void SetNumber(std::uint32_t number) { m_number = number; }
    CNode* GetNode() const { return m_node; }
    void SetNode(CNode* node) { m_node = node; }
    std::uint32_t GetNumberFormatKnown() const { return m_formatKnown; }
    void SetNumberFormatKnown(std::uint32_t v) { m_formatKnown = v; }
    std::uint32_t GetDigits() const { return m_digits; }
    void SetDigits(std::uint32_t v) { m_digits = v; }
    std::uint32_t GetDecimals() const { return m_decimals; }
    void SetDecimals(std::uint32_t v) { m_decimals = v; }
    std::uint32_t GetFormatFlag() const { return m_formatFlag; }
    void SetFormatFlag(std::uint32_t v) { m_formatFlag = v; }

private:
    char m_text[DIAG_ADDRESS_TEXT_SIZE + 1] = {};
    std::uint32_t m_kind = DIAG_ADDRESS_UNKNOWN;
    std::uint32_t m_number = 255;
    CNode* m_node = nullptr;
    std::uint32_t m_formatKnown = 0;
    std::uint32_t m_digits = 0;
    std::uint32_t m_decimals = 0;
    std::uint32_t m_formatFlag = 0;
};

constexpr std::uint16_t DTC_DETAILS_NOT_READ = 0xFFFF;
constexpr std::uint16_t DTC_NO_NODE = 0xFFFF;

// A trouble code as read (the engine's fields first) with the answer of a
// detail request once one came.
struct CDTCData {
    std::uint32_t spn = 0;
    std::uint8_t fmi = 0;
    std::uint8_t occurrences = 0;
    std::uint8_t active = 0;
    std::uint8_t spare1 = 0;
    std::uint16_t details[3] = {DTC_DETAILS_NOT_READ, DTC_DETAILS_NOT_READ, DTC_DETAILS_NOT_READ};
    std::uint8_t detailsKind = 0;
    std::uint8_t spare2 = 0;
    std::uint16_t nodeIndex = DTC_NO_NODE;
    std::uint8_t spare3[2] = {};

    static CDTCData FromEngine(const OBDTE_DTC& code);
};
static_assert(sizeof(CDTCData) == 20);

class CDTC {
public:
    CDTC() = default;
    CDTC(const CDTCData& data, CNode* node) : m_data(data), m_node(node) {}
    virtual ~CDTC() = default;

    const CDTCData& GetData() const { return m_data; }
    void SetData(const CDTCData& data) { m_data = data; }
    CNode* GetNode() const { return m_node; }
    void SetNode(CNode* node) { m_node = node; }

private:
    CDTCData m_data{};
    CNode* m_node = nullptr;
};

class CCANBusTable : public CDiagnosticTable<CCANBus> {
public:
    ~CCANBusTable() override = default;
    bool Contains(std::uint8_t bus) const;
};

class CNodeTable : public CDiagnosticTable<CNode> {
public:
    ~CNodeTable() override = default;
    // One record per ISO node index: a known index only takes a changed
    // source address.
    void AddOrUpdate(const CNode& node);
    // Ascending by three-letter name, compared as zero-terminated bytes.
    void Sort();
};

class CDiagAddressTable : public CDiagnosticTable<CDiagAddress> {
public:
    ~CDiagAddressTable() override = default;
};

class CDTCTable : public CDiagnosticTable<CDTC> {
public:
    ~CDTCTable() override = default;
};
