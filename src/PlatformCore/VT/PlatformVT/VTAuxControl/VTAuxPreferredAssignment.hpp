#pragma once

#include <array>
#include <cstdint>
#include <vector>

class VTAuxControlEnvironment;
class VTAuxControlTable;
class VTMessage;

// One Preferred Assignment command (0x22) of a working set: per auxiliary
// input unit its NAME, model identification code and the pairs of function
// and input object ids the working set would like.
class VTAuxPreferredAssignment {
public:
    static constexpr std::uint8_t kFunction = 0x22;

    struct FunctionPair {
        std::uint16_t functionId = 0;
        std::uint16_t inputId = 0;
        bool operator==(const FunctionPair&) const = default;
    };
    using Name = std::array<std::uint8_t, 8>;
    // A pair of a unit that is on the bus but not ready for it yet (its
    // maintenance not ready, its pool not loaded): it waits for the unit.
    struct PendingPair {
        Name unit{};
        FunctionPair pair;
    };

    // Without message, or with another first byte, the record stays empty.
    explicit VTAuxPreferredAssignment(const VTMessage* message);
    VTAuxPreferredAssignment(const std::uint8_t* bytes, std::uint32_t length, std::uint16_t sourcePoolId);
    virtual ~VTAuxPreferredAssignment() = default;

    std::uint8_t GetNumberOfInputUnits() const { return m_numberOfInputUnits; }
    bool IsEmpty() const { return m_numberOfInputUnits == 0; }
    bool IsParsed() const { return m_parsed != 0; }
    // The message ended before the unit records and pairs its counts
    // announce: the record holds no unit, and processing refuses it.
    bool IsTruncated() const { return m_truncated; }
    // The message runs on past its last unit record: only a single frame's
    // padding to 8 bytes may follow it. The record then holds no unit, and
    // processing refuses it as it does a truncated one.
    bool IsPadded() const { return m_padded; }
    // Eight 0xFF bytes beyond the last unit.
    Name GetInputUnitName(std::uint32_t unit) const;
    std::uint16_t GetModelIdentificationCode(std::uint32_t unit) const;
    std::uint8_t GetNumberOfFunctions(std::uint32_t unit) const;
    std::vector<FunctionPair> GetFunctionPairs(std::uint32_t unit) const;
    std::uint16_t GetSourcePoolId() const { return m_sourcePoolId; }
    std::uint32_t GetQueuedCount() const { return m_queuedCount; }
    void SetQueuedCount(std::uint32_t count) { m_queuedCount = count; }
    // The pairs the last processing pass left waiting for their unit.
    const std::vector<PendingPair>& GetPendingPairs() const { return m_pending; }
    void ClearPendingPairs() { m_pending.clear(); }
    void AddPendingPair(const Name& unit, FunctionPair pair) { m_pending.push_back({unit, pair}); }

private:
    void Read(const std::uint8_t* bytes, std::uint32_t length);

    std::uint8_t m_parsed = 0;
    bool m_padded = false;
    std::uint8_t m_numberOfInputUnits = 0;
    bool m_truncated = false;
    std::vector<Name> m_names;
    std::vector<std::uint16_t> m_modelCodes;
    std::vector<std::uint8_t> m_functionCounts;
    std::vector<std::vector<FunctionPair>> m_pairs;
    std::uint16_t m_sourcePoolId = 0xFFFF;
    std::uint32_t m_queuedCount = 0;
    std::vector<PendingPair> m_pending;
};

// Result flags of processing one Preferred Assignment; the response carries
// the bits in kPreferredAnswerMask as its error code.
constexpr std::uint32_t kPreferredInputUnitInvalid = 0x01;
constexpr std::uint32_t kPreferredFunctionInvalid = 0x02;
constexpr std::uint32_t kPreferredInputInvalid = 0x04;
constexpr std::uint32_t kPreferredDuplicateFunction = 0x08;
constexpr std::uint32_t kPreferredOtherError = 0x10;
constexpr std::uint32_t kPreferredNoInputUnit = 0x20;
constexpr std::uint32_t kPreferredNullName = 0x40;
constexpr std::uint32_t kPreferredNoPool = 0x80;
constexpr std::uint32_t kPreferredNotAssigned = 0x100;
constexpr std::uint32_t kPreferredAnswerMask = 0x1F;

// Applies one record to the table and gives the result flags: withdraws the
// working set's assignments, checks every unit and pair and, unless
// checkOnly, queues the acceptable pairs. The pairs of a unit that is on the
// bus but not ready yet are left in the record as pending, their functions
// checked; only a unit that no node is refuses the command. The faulty function object id for
// the response is left in the table. A truncated record gives
// kPreferredOtherError and changes nothing.
std::uint32_t ProcessPreferredAssignmentMsg(VTAuxControlTable& table, VTAuxControlEnvironment& environment,
                                            VTAuxPreferredAssignment* record, bool checkOnly);
