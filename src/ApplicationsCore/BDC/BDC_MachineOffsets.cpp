#include "BDC/BDC_MachineOffsets.hpp"

#include <new>

#include "BDC/BDC_XMLWriterUtility.hpp"

BDC_MachineOffsets& BDC_MachineOffsets::operator=(const BDC_MachineOffsets& other)
{
    if (this == &other)
        return *this;
    m_receiverOffset = other.m_receiverOffset;
    m_gpsToNonSteeringAxleOffset = other.m_gpsToNonSteeringAxleOffset;
    m_nonSteeringAxleLocation = other.m_nonSteeringAxleLocation;
    m_machineReceiverVerticalOffset = other.m_machineReceiverVerticalOffset;
    for (const auto& entry : other.m_connectionDistances) {
        VariableNumber magnitude;
        DefinedTypeValue direction, type;
        if (entry->GetConnectionType(type) == BDC_SUCCESS &&
            entry->GetOffsetWithDirection(magnitude, direction) == BDC_SUCCESS)
            SetConnectionDistance(magnitude, direction, type);
    }
    return *this;
}

OperationResult BDC_MachineOffsets::GetConnectionDistance(std::uint32_t index, BDC_ConnectionDistance*& distance)
{
    if (index >= m_connectionDistances.size())
        return BDC_INVALID_ARGS;
    distance = m_connectionDistances[index].get();
    return BDC_SUCCESS;
}

OperationResult BDC_MachineOffsets::AddConnectionDistance()
{
    std::unique_ptr<BDC_ConnectionDistance> entry(new (std::nothrow) BDC_ConnectionDistance);
    if (entry == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    m_connectionDistances.push_back(std::move(entry));
    return BDC_SUCCESS;
}

OperationResult BDC_MachineOffsets::SetConnectionDistance(const VariableNumber& magnitude,
                                                          const DefinedTypeValue& direction,
                                                          const DefinedTypeValue& connectionType)
{
    if (!BDC_Counts(magnitude) || !BDC_Counts(direction) || !BDC_Counts(connectionType))
        return BDC_INVALID_ARGS;
    bool matched = false;
    for (const auto& entry : m_connectionDistances) {
        DefinedTypeValue type;
        if (entry->GetConnectionType(type) == BDC_SUCCESS && type == connectionType) {
            entry->SetOffsetWithDirection(magnitude, direction);
            matched = true;
        }
    }
    if (matched)
        return BDC_SUCCESS;
    std::unique_ptr<BDC_ConnectionDistance> entry(new (std::nothrow) BDC_ConnectionDistance);
    if (entry == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    entry->SetConnectionType(connectionType);
    entry->SetOffsetWithDirection(magnitude, direction);
    m_connectionDistances.push_back(std::move(entry));
    return BDC_SUCCESS;
}

OperationResult BDC_MachineOffsets::GetConnectionDistanceByType(VariableNumber& magnitude, DefinedTypeValue& direction,
                                                                const DefinedTypeValue& connectionType) const
{
    if (!BDC_Counts(connectionType))
        return BDC_INVALID_ARGS;
    OperationResult result = BDC_NO_DATA_FOUND;
    for (const auto& entry : m_connectionDistances) {
        DefinedTypeValue type;
        if (entry->GetConnectionType(type) == BDC_SUCCESS && type == connectionType)
            result = entry->GetOffsetWithDirection(magnitude, direction);
    }
    return result;
}

OperationResult BDC_MachineOffsets::Reset()
{
    BDC_ZeroValue(m_receiverOffset, 142, "in");
    BDC_ZeroValue(m_gpsToNonSteeringAxleOffset, 166, "in");
    m_nonSteeringAxleLocation.SetRepresentation(1031);
    m_connectionDistances.clear();
    BDC_ZeroValue(m_machineReceiverVerticalOffset, 211, "ft");
    return BDC_SUCCESS;
}

void BDC_MachineOffsets::WriteXML(QBXMLWRTRElement* element, bool prefix) const
{
    WriteVariableNumberElement(element, "vrReceiverOffset", m_receiverOffset, prefix);
    WriteVariableNumberElement(element, "vrGPSToNonSteeringAxleOffset", m_gpsToNonSteeringAxleOffset, prefix);
    for (const auto& entry : m_connectionDistances)
        WriteBlockElement(element, "ConnectionDistance", *entry, prefix);
    WriteDefinedTypeValueElement(element, "dtNonSteeringAxleLocation", m_nonSteeringAxleLocation, prefix);
    WriteVariableNumberElement(element, "vrMachineReceiverVerticalOffset", m_machineReceiverVerticalOffset, prefix);
}
