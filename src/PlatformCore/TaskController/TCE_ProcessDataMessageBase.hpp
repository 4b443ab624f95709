#pragma once

#include <cstdint>

class TCE_WorkingSet;

constexpr std::uint32_t TCE_PROCESS_DATA_PGN = 0xCB00;
constexpr std::uint8_t TCE_PROCESS_DATA_PRIORITY = 3;
constexpr std::uint8_t TCE_NODE_NONE = 254;
constexpr std::uint8_t TCE_NODE_GLOBAL = 255;
constexpr int TCE_PDM_LENGTH = 8;

// One ISO 11783-10 process data message (PGN 0xCB00, 8 bytes, priority 3)
// held in host form: parsed from received bytes, built into the 8 bytes sent.
// The classes do no I/O; the system interface asks the message where it goes
// and lets it write itself.
class TCE_ProcessDataMessageBase {
public:
    virtual ~TCE_ProcessDataMessageBase() = default;

    // 0 on success; 2 for a null data pointer where the class reads anything;
    // 1 when the message is shorter than the bytes the class reads (nothing
    // is read past its end then).
    virtual int Parse(std::uint32_t length, const std::uint8_t* data) = 0;
    virtual int GetDataLength() = 0;
    // Writes exactly 8 bytes and returns 0; 2 for a null buffer.
    virtual int Build(std::uint8_t* buffer) = 0;

    virtual TCE_WorkingSet* GetWorkingSet() { return m_workingSet; }
    virtual void SetWorkingSet(TCE_WorkingSet* workingSet) { m_workingSet = workingSet; }
    virtual void SetDestination(std::uint8_t nodeIndex) { m_destination = nodeIndex; }
    // The working set's master when one is attached, else the node index set
    // here (254: nothing is sent; 255: global).
    virtual std::uint8_t GetDestination();
    virtual std::uint32_t GetParameterGroup() { return m_parameterGroup; }
    virtual std::uint8_t GetPriority() { return m_priority; }

private:
    TCE_WorkingSet* m_workingSet = nullptr;
    std::uint32_t m_parameterGroup = TCE_PROCESS_DATA_PGN;
    std::uint8_t m_priority = TCE_PROCESS_DATA_PRIORITY;
    std::uint8_t m_destination = TCE_NODE_NONE;
};
