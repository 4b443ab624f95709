#include "MapLoggingDataObjects/MapLoggingRxPointDataObjectReader.hpp"

MapLoggingRxPointDataObjectReader::MapLoggingRxPointDataObjectReader(MapLoggingRxPointDataObject* object)
    : IPCDataObjectAccessor(object), m_rxPoint(object)
{
}

MapLoggingRxPointDataObjectReader::MapLoggingRxPointDataObjectReader(const std::uint8_t* updateMessage)
    : IPCDataObjectAccessor(updateMessage),
      m_rxPoint(static_cast<MapLoggingRxPointDataObject*>(IPCDataObjectAccessor::GetObject()))
{
}

bool MapLoggingRxPointDataObjectReader::GetNavigationSet(FDSRRuntimeNavigationSet& set) const
{
    if (m_rxPoint == nullptr)
        return false;
    set = m_rxPoint->GetNavigationSet();
    return true;
}

FDSRFrequencyValidator MapLoggingRxPointDataObjectReader::GetFrequencyValidator() const
{
    return m_rxPoint != nullptr ? m_rxPoint->GetFrequencyValidator() : FDSRFrequencyValidator();
}

bool MapLoggingRxPointDataObjectWriter::SetNavigationSet(const FDSRRuntimeNavigationSet& set)
{
    if (m_rxPoint == nullptr)
        return false;
    m_rxPoint->GetNavigationSet() = set;
    return true;
}

bool MapLoggingRxPointDataObjectWriter::SetFrequencyValidator(const FDSRFrequencyValidator& validator)
{
    if (m_rxPoint == nullptr)
        return false;
    m_rxPoint->GetFrequencyValidator() = validator;
    return true;
}
