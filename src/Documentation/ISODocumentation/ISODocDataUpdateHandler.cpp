#include "ISODocumentation/ISODocDataUpdateHandler.hpp"

#include "ISODocumentation/ISODocManager.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"

void ISODocDataUpdateHandler::OnValue(std::uint16_t elementNumber, std::uint16_t ddi, std::int32_t value)
{
    if (m_owner == nullptr)
        return;
    // The implement may report its setpoint on any element it has.
    const std::uint16_t setpointDDI = m_owner->GetSetpointDDI();
    if (setpointDDI != 0 && ddi == setpointDDI) {
        m_owner->OnRateValue(value);
        return;
    }
    for (const ISODocTotalEntry& total : m_owner->GetTotals()) {
        if (total.elementNumber != elementNumber || total.ddi != ddi)
            continue;
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        accessor.SetCachedDataLogValue(total.dataLogValueId, value);
    }
}
