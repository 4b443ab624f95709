#include "VTAuxControl/VTAuxPreferredAssignment.hpp"

#include <algorithm>
#include <set>

#include "DebugHistory/DebugHistory.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "VTAuxControl/VTAuxControlEnvironment.hpp"
#include "VTAuxControl/VTAuxControlTable.hpp"
#include "VTObjects/VTObjectPool.hpp"

namespace {

constexpr std::uint16_t kNoObject = 0xFFFF;
constexpr std::uint8_t kReady = 1;
constexpr std::uint32_t kUnitHeader = 11;
constexpr std::uint32_t kPairSize = 4;

std::uint16_t U16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)); }

} // namespace

VTAuxPreferredAssignment::VTAuxPreferredAssignment(const VTMessage* message)
{
    if (message == nullptr)
        return;
    m_sourcePoolId = static_cast<std::uint16_t>(message->GetSource());
    Read(message->GetBuffer(), message->GetMessageLength());
}

VTAuxPreferredAssignment::VTAuxPreferredAssignment(const std::uint8_t* bytes, std::uint32_t length,
                                                   std::uint16_t sourcePoolId)
    : m_sourcePoolId(sourcePoolId)
{
    Read(bytes, length);
}

// Every field is read only once the bytes it needs are known to be there:
// a cut message is refused whole rather than half applied.
void VTAuxPreferredAssignment::Read(const std::uint8_t* bytes, std::uint32_t length)
{
    if (bytes == nullptr || length < 1 || bytes[0] != kFunction)
        return;
    if (length < 2) {
        m_truncated = true;
        return;
    }
    const std::uint8_t units = bytes[1];
    std::uint32_t at = 2;
    for (std::uint32_t u = 0; u < units; ++u) {
        if (length - at < kUnitHeader) {
            m_truncated = true;
            break;
        }
        Name name;
        std::copy(bytes + at, bytes + at + 8, name.begin());
        const std::uint16_t model = U16(bytes + at + 8);
        const std::uint8_t count = bytes[at + 10];
        at += kUnitHeader;
        if (length - at < std::uint32_t{count} * kPairSize) {
            m_truncated = true;
            break;
        }
        std::vector<FunctionPair> pairs;
        for (std::uint32_t p = 0; p < count; ++p, at += kPairSize)
            pairs.push_back(FunctionPair{U16(bytes + at), U16(bytes + at + 2)});
        m_names.push_back(name);
        m_modelCodes.push_back(model);
        m_functionCounts.push_back(count);
        m_pairs.push_back(std::move(pairs));
    }
    // A frame's bytes past the content are its padding; a longer message
    // that says more than it holds is refused rather than half believed.
    constexpr std::uint32_t kFrameLength = 8;
    if (!m_truncated && at < length && length > kFrameLength)
        m_padded = true;
    if (m_truncated || m_padded) {
        m_names.clear();
        m_modelCodes.clear();
        m_functionCounts.clear();
        m_pairs.clear();
        return;
    }
    m_numberOfInputUnits = units;
    m_parsed = units != 0 ? 1 : 0;
}

VTAuxPreferredAssignment::Name VTAuxPreferredAssignment::GetInputUnitName(std::uint32_t unit) const
{
    if (unit >= m_names.size()) {
        Name none;
        none.fill(0xFF);
        return none;
    }
    return m_names[unit];
}

std::uint16_t VTAuxPreferredAssignment::GetModelIdentificationCode(std::uint32_t unit) const
{
    return unit < m_modelCodes.size() ? m_modelCodes[unit] : 0;
}

std::uint8_t VTAuxPreferredAssignment::GetNumberOfFunctions(std::uint32_t unit) const
{
    return unit < m_functionCounts.size() ? m_functionCounts[unit] : 0;
}

std::vector<VTAuxPreferredAssignment::FunctionPair> VTAuxPreferredAssignment::GetFunctionPairs(std::uint32_t unit) const
{
    return unit < m_pairs.size() ? m_pairs[unit] : std::vector<FunctionPair>();
}

std::uint32_t ProcessPreferredAssignmentMsg(VTAuxControlTable& table, VTAuxControlEnvironment& environment,
                                            VTAuxPreferredAssignment* record, bool checkOnly)
{
    if (record == nullptr)
        return 0;
    if (record->IsTruncated() || record->IsPadded()) {
        table.SetFaultyFunctionObjectId(kNoObject);
        return kPreferredOtherError;
    }
    const std::uint16_t workingSet = record->GetSourcePoolId();
    record->SetQueuedCount(0);
    record->ClearPendingPairs();
    table.ReleasePoolAssignments(workingSet);
    std::uint32_t flags = 0;
    if (record->IsEmpty()) {
        flags = kPreferredNoInputUnit;
    } else {
        std::set<std::uint16_t> seen;
        for (std::uint32_t unit = 0; unit < record->GetNumberOfInputUnits(); ++unit) {
            const VTAuxPreferredAssignment::Name name = record->GetInputUnitName(unit);
            if (std::all_of(name.begin(), name.end(), [](std::uint8_t b) { return b == 0xFF; })) {
                table.SetFaultyFunctionObjectId(kNoObject);
                flags |= kPreferredNullName;
                continue;
            }
            // An input unit that is not on the bus is answered with the
            // standard's "auxiliary input unit not valid".
            std::uint16_t inputUnit = 0;
            if (!environment.FindNodeByName(name.data(), inputUnit)) {
                table.SetFaultyFunctionObjectId(kNoObject);
                flags |= kPreferredInputUnitInvalid;
                continue;
            }
            // ISO 11783-6 has the terminal keep a preferred assignment until
            // its unit can take it: a unit still initialising, or whose pool
            // is not loaded yet, gets its pairs when it is ready.
            const VTObjectPool* pool = environment.GetObjectPool(inputUnit);
            if (pool != nullptr && pool->IsInTransfer())
                DebugHistoryLog(&VTAuxControlLog(),
                                "VTAuxControls::ProcessPreferredAssignmentMsg() - INFO: Input Unit's object pool is "
                                "still transferred!");
            if (environment.GetAuxInputUnitStatus(inputUnit) != kReady || pool == nullptr || pool->IsInTransfer()) {
                DebugHistoryLog(&VTAuxControlLog(),
                                "VTAuxControls::ProcessPreferredAssignmentMsg() - INFO: Input unit [%d] is not ready; "
                                "its pairs wait for it",
                                int(inputUnit));
                for (const VTAuxPreferredAssignment::FunctionPair& pair : record->GetFunctionPairs(unit)) {
                    if (!seen.insert(pair.functionId).second) {
                        table.SetFaultyFunctionObjectId(pair.functionId);
                        flags |= kPreferredDuplicateFunction;
                    } else if (table.GetAuxFunction((std::uint32_t{workingSet} << 16) | pair.functionId) == nullptr) {
                        table.SetFaultyFunctionObjectId(pair.functionId);
                        flags |= kPreferredFunctionInvalid;
                    } else {
                        record->AddPendingPair(name, pair);
                    }
                    if ((flags & kPreferredAnswerMask) != 0)
                        break;
                }
                if (flags != 0)
                    break;
                continue;
            }
            for (const VTAuxPreferredAssignment::FunctionPair& pair : record->GetFunctionPairs(unit)) {
                if (!seen.insert(pair.functionId).second) {
                    table.SetFaultyFunctionObjectId(pair.functionId);
                    flags |= kPreferredDuplicateFunction;
                } else {
                    const std::uint32_t functionKey = (std::uint32_t{workingSet} << 16) | pair.functionId;
                    const std::uint32_t inputKey = (std::uint32_t{inputUnit} << 16) | pair.inputId;
                    const bool function = table.GetAuxFunction(functionKey) != nullptr;
                    const bool input = table.GetAuxInput(inputKey) != nullptr;
                    if (!function) {
                        table.SetFaultyFunctionObjectId(pair.functionId);
                        flags |= kPreferredFunctionInvalid;
                    }
                    if (!input) {
                        table.SetFaultyFunctionObjectId(pair.functionId);
                        flags |= kPreferredInputInvalid;
                    }
                    if (function && input && !checkOnly) {
                        if (table.IsPreferredAssignmentAllowed(functionKey, inputKey)) {
                            const bool free = table.QueueInput(functionKey, inputKey);
                            record->SetQueuedCount(record->GetQueuedCount() + 1);
                            if (!free)
                                flags |= kPreferredNotAssigned;
                        } else {
                            flags |= kPreferredNotAssigned;
                        }
                    }
                }
                if ((flags & kPreferredAnswerMask) != 0)
                    break;
            }
            if (flags != 0)
                break;
        }
    }
    if ((flags & kPreferredAnswerMask) == 0)
        table.SetPreferredAssignmentAccepted(workingSet);
    return flags;
}
