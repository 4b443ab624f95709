#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "BDC/BDC_ConnectionDistance.hpp"
#include "BDC/BDC_DefinitionValues.hpp"

// Where a machine's receiver and axles sit, and how far each connection point
// is from the non-steering axle.
class BDC_MachineOffsets {
public:
    BDC_MachineOffsets() { Reset(); }
    // Copying merges the connection distances into the target's (by type);
    // see operator=.
    BDC_MachineOffsets(const BDC_MachineOffsets& other) { *this = other; }
    // The single values are copied; each source connection distance with a
    // valid offset and a typed connection goes through SetConnectionDistance,
    // so target entries of other types stay.
    BDC_MachineOffsets& operator=(const BDC_MachineOffsets& other);

    OperationResult GetReceiverOffset(VariableNumber& value) const { return BDC_GetValue(m_receiverOffset, value); }
    OperationResult SetReceiverOffset(const VariableNumber& value) { return BDC_SetValue(m_receiverOffset, value); }
    OperationResult GetReceiverOffsetWithDirection(VariableNumber& magnitude, DefinedTypeValue& direction) const
    {
        return BDC_GetOffsetWithDirection(m_receiverOffset, BDC_LATERAL_DIRECTION, magnitude, direction);
    }
    OperationResult SetReceiverOffsetWithDirection(const VariableNumber& magnitude, const DefinedTypeValue& direction)
    {
        return BDC_SetOffsetWithDirection(m_receiverOffset, BDC_LATERAL_DIRECTION, magnitude, direction);
    }
    OperationResult GetGPSToNonSteeringAxleOffset(VariableNumber& value) const
    {
        return BDC_GetValue(m_gpsToNonSteeringAxleOffset, value);
    }
    OperationResult SetGPSToNonSteeringAxleOffset(const VariableNumber& value)
    {
        return BDC_SetValue(m_gpsToNonSteeringAxleOffset, value);
    }
    OperationResult GetGPSToNonSteeringAxleOffsetWithDirection(VariableNumber& magnitude,
                                                               DefinedTypeValue& direction) const
    {
        return BDC_GetOffsetWithDirection(m_gpsToNonSteeringAxleOffset, BDC_INLINE_DIRECTION, magnitude, direction);
    }
    OperationResult SetGPSToNonSteeringAxleOffsetWithDirection(const VariableNumber& magnitude,
                                                               const DefinedTypeValue& direction)
    {
        return BDC_SetOffsetWithDirection(m_gpsToNonSteeringAxleOffset, BDC_INLINE_DIRECTION, magnitude, direction);
    }
    OperationResult GetNonSteeringAxleLocation(DefinedTypeValue& value) const
    {
        return BDC_GetValue(m_nonSteeringAxleLocation, value);
    }
    OperationResult SetNonSteeringAxleLocation(const DefinedTypeValue& value)
    {
        return BDC_SetValue(m_nonSteeringAxleLocation, value);
    }
    OperationResult GetMachineReceiverVerticalOffset(VariableNumber& value) const
    {
        return BDC_GetValue(m_machineReceiverVerticalOffset, value);
    }
    OperationResult SetMachineReceiverVerticalOffset(const VariableNumber& value)
    {
        return BDC_SetValue(m_machineReceiverVerticalOffset, value);
    }

    std::uint32_t GetConnectionDistanceCount() const { return std::uint32_t(m_connectionDistances.size()); }
    // 5 for an index out of range (out unchanged).
    OperationResult GetConnectionDistance(std::uint32_t index, BDC_ConnectionDistance*& distance);
    // A default entry at the end; 1 when it cannot be made.
    OperationResult AddConnectionDistance();
    // Every entry of the type takes the offset; without one a new entry is
    // appended. 5 for an invalid offset, direction or type.
    OperationResult SetConnectionDistance(const VariableNumber& magnitude, const DefinedTypeValue& direction,
                                          const DefinedTypeValue& connectionType);
    // The offset of the (last) entry of the type; 4 when none has it, 5 for
    // an invalid type.
    OperationResult GetConnectionDistanceByType(VariableNumber& magnitude, DefinedTypeValue& direction,
                                                const DefinedTypeValue& connectionType) const;
    // The reset values; the connection distances are deleted.
    OperationResult Reset();

    // The content of "Offsets".
    void WriteXML(QBXMLWRTRElement* element, bool prefix) const;

private:
    VariableNumber m_receiverOffset;
    VariableNumber m_gpsToNonSteeringAxleOffset;
    DefinedTypeValue m_nonSteeringAxleLocation;
    std::vector<std::unique_ptr<BDC_ConnectionDistance>> m_connectionDistances;
    VariableNumber m_machineReceiverVerticalOffset;
};
