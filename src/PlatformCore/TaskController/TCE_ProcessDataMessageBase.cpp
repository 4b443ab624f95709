#include "TaskController/TCE_ProcessDataMessageBase.hpp"

#include "TaskController/TCE_WorkingSet.hpp"

std::uint8_t TCE_ProcessDataMessageBase::GetDestination()
{
    return m_workingSet != nullptr ? m_workingSet->GetNodeIndex() : m_destination;
}
