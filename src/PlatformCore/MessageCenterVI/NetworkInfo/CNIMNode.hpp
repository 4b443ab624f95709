#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "NetworkInfo/CNIMTable.hpp"

constexpr std::uint32_t NIM_DETAIL_SLOTS = 21;
constexpr std::uint32_t NIM_DETAIL_TEXT_SIZE = 32;
constexpr std::uint32_t NIM_ECU_FIELDS = 5;
constexpr const char* NIM_NO_VALUE = "- - -";

// Diagnostic detail read states.
enum NIMReadState : std::uint32_t {
    NIM_READ_NOT_STARTED = 0,
    NIM_READ_READING = 1,
    NIM_READ_DONE = 2,
    NIM_READ_FAILED = 3,
    NIM_READ_ABANDONED = 4,
};

// The diagnostic addresses read for a node, in this order.
constexpr std::array<std::uint8_t, NIM_DETAIL_SLOTS> NIM_READ_ORDER = {
    235, 236, 233, 234, 247, 248, 249, 250, 251, 237, 238, 227, 228, 231, 232, 225, 226, 229, 230, 245, 246};

// The texts of a node's diagnostic addresses as the engine reported them.
class COBDNodeDetails {
public:
    COBDNodeDetails() = default;
    COBDNodeDetails(const COBDNodeDetails& other) : readState(other.readState.load()), m_slots(other.m_slots) {}
    COBDNodeDetails& operator=(const COBDNodeDetails& other)
    {
        readState = other.readState.load();
        m_slots = other.m_slots;
        return *this;
    }

    // Written by the data updater, read by the pages.
    std::atomic<std::uint32_t> readState{NIM_READ_NOT_STARTED};

    // A text that does not fit its slot leaves the slot as it was.
    void SetByAddress(std::uint8_t address, const char* text);
    std::string Slot(std::uint32_t slot) const;
    // The label object a slot is shown with.
    static std::uint16_t SlotLabel(std::uint32_t slot);

private:
    std::array<std::array<char, NIM_DETAIL_TEXT_SIZE>, NIM_DETAIL_SLOTS> m_slots{};
};

// One software identification field: the text before its first "#" and
// the parts after.
struct NIMSoftwareEntry {
    std::string main;
    std::vector<std::string> subTexts;
    bool operator==(const NIMSoftwareEntry&) const = default;
};

// A node's ISO 11783 identification as received.
class CISONodeDetails {
public:
    static constexpr std::uint32_t kEcuTextLimit = 200;

    CISONodeDetails();

    void SetName(std::uint64_t name);
    std::uint64_t GetName() const;
    void SetECUIdentification(const std::vector<std::string>& fields);
    void SetSoftwareIdentification(const std::vector<std::string>& fields);
    void SetProtocolByte(std::uint8_t value) { protocolByte = value; }
    void SetCertification(std::uint64_t value);

    // Null past the last entry.
    const NIMSoftwareEntry* SoftwareEntry(std::uint32_t index) const;
    std::vector<std::string> ProtocolNames() const;
    // Field 1 to 5, at most 200 characters.
    std::string EcuIdentificationText(std::uint32_t field) const;
    // "- - -" until a certification arrived.
    std::string CertificationYearText() const;
    std::string CertificationRevisionText() const;
    std::string LaboratoryTypeText() const;
    std::string CertifiedFunctionsText() const;
    std::string ReferenceNumberText() const;
    // A certification came and certifies no function at all.
    bool NothingCertified() const { return certificationReceived && certifiedFunctions == 0; }

    std::uint8_t industryGroup = 0;
    std::uint8_t deviceClass = 0;
    std::uint8_t deviceClassInstance = 0;
    std::uint8_t function = 0;
    std::uint8_t functionInstance = 0;
    std::uint8_t ecuInstance = 0;
    std::uint16_t manufacturerCode = 0;
    std::uint32_t identityNumber = 0;
    std::uint8_t selfConfigurable = 0;
    std::array<std::string, NIM_ECU_FIELDS> ecuIdentification;
    std::vector<std::string> softwareIdentification;
    std::vector<NIMSoftwareEntry> software;
    std::uint8_t protocolByte = 0;
    bool certificationReceived = false;
    std::uint64_t certification = 0;
    std::uint8_t certificationYear = 0;
    std::uint8_t certificationRevision = 0;
    std::uint8_t laboratoryType = 0;
    std::uint16_t laboratoryId = 0;
    std::uint16_t certifiedFunctions = 0;
    std::uint16_t referenceNumber = 0;
};

// One source address heard on a CAN bus.
struct CNIMNode {
    static constexpr std::uint32_t kNameSize = 19;

    std::uint8_t address = 255;
    std::uint32_t messageCount = 0;
    char name[kNameSize] = {};
    std::uint8_t retries = 0;
    std::uint8_t inNamesTable = 0;
    std::uint8_t detailsCapable = 0;
    CISONodeDetails iso;
    COBDNodeDetails obd;

    // True when the count changed.
    bool SetMessageCount(std::uint32_t value);
    // Names longer than the field are not stored.
    void SetName(const char* text);
};

using CNIMNodeTable = CNIMTable<CNIMNode, 255>;
