#pragma once

#include <cstdint>

#include "ISOTaskData/AllocationStampElement.hpp"

// A worker allocated to a task (WAN).
class WorkerAllocationElement : public AllocationElement<WorkerAllocationElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_WAN_ELEMENT_TYPE;
    static constexpr char kCode[] = "WAN";
    static constexpr const char* kTable = TASKDATA_WAN_ELEMENT_TABLE;

    WorkerAllocationElement() = default;

    static ElementAttributeTable<WorkerAllocationElement> Attributes();
    void Validate(bool& ok) override;

    void SetWorkerIdRef(std::int32_t type, std::int32_t idValue) { m_workerIdRef = {type, idValue}; }
    ElementRef GetWorkerIdRef() const { return m_workerIdRef; }

private:
    ElementRef m_workerIdRef;
};
