#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "VTAuxControl/VTAuxControlAssignment.hpp"
#include "VTAuxControl/VTAuxControlConflictGroup.hpp"

class VTAuxControlEnvironment;
class VTAuxFunction;

// The bookkeeping behind auxiliary control: one assignment per registered
// type 2 function, the conflict groups of functions that compete for one
// input, and per working set whether its preferred assignment was taken.
// Functions and inputs are kept by key and looked up through the
// environment on use. The table takes no lock: its owner holds one around
// every call.
class VTAuxControlTable {
public:
    static constexpr std::uint8_t kMaxConflictGroups = 99;
    // A function type that every input serves.
    static constexpr std::uint32_t kAnyFunctionType = 32;

    explicit VTAuxControlTable(VTAuxControlEnvironment& environment) : m_environment(environment) {}
    virtual ~VTAuxControlTable() = default;
    VTAuxControlTable(const VTAuxControlTable&) = delete;
    VTAuxControlTable& operator=(const VTAuxControlTable&) = delete;

    // --- Registration ---
    void AddAuxFunction(const VTAuxFunction* function);
    void AddAuxInput(const VTAuxFunction* input);
    void RemoveAuxFunction(std::uint32_t functionKey);
    void RemoveAuxInput(std::uint32_t inputKey);
    void RemoveAuxInputsOfPool(std::uint16_t poolId);
    void Clear();

    // --- Lookups ---
    VTAuxControlAssignment* GetAssignment(std::uint32_t functionKey) const;
    VTAuxFunction* GetAuxFunction(std::uint32_t key) const;
    VTAuxFunction* GetAuxInput(std::uint32_t key) const;
    std::vector<VTAuxFunction*> GetAuxFunctionList() const;
    VTAuxFunction* GetAuxFunctionAt(std::uint32_t index) const;
    VTAuxControlConflictGroup* GetConflictGroup(std::uint8_t number) const;
    std::uint32_t CountAssignmentsOfInput(std::uint32_t inputKey) const;
    std::uint8_t GetConflictGroupCount() const { return static_cast<std::uint8_t>(m_groups.size()); }
    std::uint16_t GetAuxInputCount() const { return static_cast<std::uint16_t>(m_inputs.size()); }
    // The registered input keys of one unit, whether its pool still holds
    // the objects or not.
    std::vector<std::uint32_t> GetAuxInputKeysOfPool(std::uint16_t poolId) const;
    // mode 0: queued input, 1: assigned input, 2: either.
    std::vector<std::uint32_t> GetFunctionKeysOfInput(std::uint32_t inputKey, std::uint32_t mode) const;
    std::uint8_t IsPreferredAssignmentAccepted(std::uint16_t poolId) const;
    void SetPreferredAssignmentAccepted(std::uint16_t poolId) { m_preferredAccepted[poolId] = 1; }
    void SetFaultyFunctionObjectId(std::uint16_t objectId) { m_faultyFunctionObjectId = objectId; }
    std::uint16_t GetFaultyFunctionObjectId() const { return m_faultyFunctionObjectId; }

    // --- Checks ---
    bool AreAssignmentPartsPresent(std::uint32_t functionKey, std::uint32_t inputKey) const;
    bool IsFunctionTypeMatching(std::uint32_t functionKey, std::uint32_t inputKey) const;
    bool IsCriticalControlMatching(std::uint32_t functionKey, std::uint32_t inputKey) const;
    bool CheckAssignmentLock(std::uint32_t functionKey) const;
    // The operator's choices: the lock counts.
    bool IsAssignmentAllowed(std::uint32_t functionKey, std::uint32_t inputKey) const;
    // Preferred assignments: the lock binds the operator only.
    bool IsPreferredAssignmentAllowed(std::uint32_t functionKey, std::uint32_t inputKey) const;
    bool IsConflictOrigin(std::uint32_t functionKey) const;

    // --- Changing assignments ---
    // True when no conflict origin was found; false for a conflict or a
    // missing part (nothing changes then).
    bool QueueInput(std::uint32_t functionKey, std::uint32_t inputKey);
    // True when a conflict origin was found.
    bool EvaluateAssignment(VTAuxControlAssignment* assignment);
    void ReleasePoolAssignments(std::uint16_t poolId);
    void RemoveFromConflictGroup(std::uint32_t functionKey);
    // The key of the function whose assignment the choice conflicts with,
    // 0 when none (also when the choice joined an existing group).
    std::uint32_t FindConflictOrigin(std::uint32_t functionKey, std::uint32_t inputKey);
    // Closes the gap that the group at that position in number order leaves.
    void CheckForConflicts(std::uint32_t position);

    // --- Lists (key order; a pool filter of 0 takes every pool) ---
    std::vector<VTAuxFunction*> GetAuxInputsForFunctionType(std::uint32_t functionType) const;
    std::vector<VTAuxFunction*> GetInputChoices(std::uint16_t poolId, std::uint32_t functionKey) const;
    std::vector<VTAuxControlAssignment*> GetUnassignedList(std::uint8_t poolFilter) const;
    std::vector<VTAuxControlAssignment*> GetAssignedList(std::uint8_t poolFilter) const;
    std::vector<VTAuxControlAssignment*> GetAllList(std::uint8_t poolFilter) const;
    std::vector<VTAuxControlAssignment*> GetConflictList() const;
    std::vector<VTAuxControlAssignment*> GetAssignmentsToSend() const;
    std::vector<VTAuxControlAssignment*> GetAssignedAssignments() const;

private:
    VTAuxFunction* FindObject(std::uint32_t key, std::uint8_t type) const;
    bool IsPoolBusy(std::uint16_t poolId) const;
    // Whether the record is an origin of its group, without log lines.
    bool IsOriginOfItsGroup(const VTAuxControlAssignment& assignment) const;
    bool IsSingle(std::uint32_t key, bool input) const;

    VTAuxControlEnvironment& m_environment;
    std::map<std::uint32_t, std::unique_ptr<VTAuxControlAssignment>> m_assignments;
    std::set<std::uint32_t> m_functions;
    std::set<std::uint32_t> m_inputs;
    std::uint16_t m_faultyFunctionObjectId = 0;
    std::map<std::uint8_t, std::unique_ptr<VTAuxControlConflictGroup>> m_groups;
    std::map<std::uint16_t, std::uint8_t> m_preferredAccepted;
};
