#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "FDSRDataObjects/FDSRLogOperationGroup.hpp"
#include "FDSRDataObjects/FDSRLogTaskMeasurements.hpp"
#include "OSWrapper/MemoryPartition.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"

// What is being documented: the setup ids, one operation group per operation
// id in the order every consumer sees them, and the two measurement sets of
// the field conditions. Groups and sets are placed in the partition.
class FDSRLogTask {
public:
    using GroupMap = std::map<std::int32_t, FDSRLogOperationGroup*>;
    using MeasurementsMap = std::map<std::int32_t, FDSRLogTaskMeasurements*>;
    static constexpr std::uint32_t IMPLEMENT_COUNT = 3;

    // Measurement sets 0 and 1 exist from the start.
    explicit FDSRLogTask(MemoryPartition* partition);
    FDSRLogTask(const FDSRLogTask&) = delete;
    // The merge: groups whose id keeps its position keep their objects, the
    // others are made anew, so copying an unchanged task places nothing.
    FDSRLogTask& operator=(const FDSRLogTask& other);
    ~FDSRLogTask();

    // An insert index equal to the number of groups appends. Null when the
    // partition has no room.
    FDSRLogOperationGroup* AddLogOperationGroup(std::int32_t operationId, std::uint32_t insertIndex);
    void RemoveLogOperationGroup(std::int32_t operationId);
    FDSRLogOperationGroup* GetLogOperationGroup(std::int32_t operationId) const;
    void GetOperationGroupList(std::vector<std::int32_t>& ids) const { ids = m_groupOrder; }
    const std::vector<std::int32_t>& GetOperationGroupOrder() const { return m_groupOrder; }

    FDSRLogTaskMeasurements* AddLogTaskMeasurements(std::int32_t key);
    void RemoveLogTaskMeasurements(std::int32_t key);
    FDSRLogTaskMeasurements* GetLogTaskMeasurements(std::int32_t key) const;
    void GetLogTaskMeasurementsList(std::vector<FDSRLogTaskMeasurements*>& sets) const;

    bool GetTaskERID(BDC_ERID& id) const { return Copy(m_taskId, id); }
    bool SetTaskERID(const BDC_ERID& id) { return Copy(id, m_taskId); }
    bool GetOperatorERID(BDC_ERID& id) const { return Copy(m_operatorId, id); }
    bool SetOperatorERID(const BDC_ERID& id) { return Copy(id, m_operatorId); }
    bool GetMachineERID(BDC_ERID& id) const { return Copy(m_machineId, id); }
    bool SetMachineERID(const BDC_ERID& id) { return Copy(id, m_machineId); }
    bool GetMachineTypeReferenceId(std::uint32_t& id) const { return Copy(m_machineTypeReferenceId, id); }
    bool SetMachineTypeReferenceId(std::uint32_t id) { return Copy(id, m_machineTypeReferenceId); }
    bool GetMachineType(DefinedTypeValue& type) const { return Copy(m_machineType, type); }
    bool SetMachineType(const DefinedTypeValue& type) { return Copy(type, m_machineType); }
    // Index 0 to 2; false (nothing changed) above.
    bool GetImplementERID(std::uint32_t index, BDC_ERID& id) const;
    bool SetImplementERID(std::uint32_t index, const BDC_ERID& id);

    MemoryPartition* GetPartition() const { return m_partition; }

private:
    template <typename T>
    static bool Copy(const T& from, T& to)
    {
        to = from;
        return true;
    }
    void ReleaseGroup(FDSRLogOperationGroup* group);

    MemoryPartition* m_partition;
    std::vector<std::int32_t> m_groupOrder;
    GroupMap m_groups;
    MeasurementsMap m_measurements;
    BDC_ERID m_taskId;
    BDC_ERID m_operatorId;
    BDC_ERID m_machineId;
    std::uint32_t m_machineTypeReferenceId = 0;
    DefinedTypeValue m_machineType;
    BDC_ERID m_implementIds[IMPLEMENT_COUNT];
};
