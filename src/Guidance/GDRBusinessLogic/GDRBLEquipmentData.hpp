#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"

class CSDRDataObjectReader;
class DefinedTypeValue;
class VariableNumber;

// The business logic's copy of what the current setup data say about the
// selected field, machine and first implement, every distance in
// millimetres. The selections and the equipment's offsets change only with an
// update that says the equipment changed; the track spacing and the
// implement's own lateral and inline offsets are read from every update.
// An item that cannot be read keeps its value, except the implement's
// lateral offset, its type and its inline offset, which fall back to 0, 1
// and 0.
class GDRBLEquipmentData {
public:
    // Connection type codes (-1: none or not one of them).
    static constexpr std::int32_t CONNECTION_THREE_POINT_HITCH = 0;
    static constexpr std::int32_t CONNECTION_TWO_POINT_HITCH = 1;
    static constexpr std::int32_t CONNECTION_DRAWBAR = 2;
    static constexpr std::int32_t CONNECTION_FRONT_MOUNTED = 3;
    static constexpr std::int32_t CONNECTION_SELF_PROPELLED = 4;
    static constexpr double DEFAULT_WIDTH = 9144.0;

    // Fills the record from an open reader of an update; null changes
    // nothing. Whether a reader was given.
    bool ReadFromCurrentSetupData(const CSDRDataObjectReader* reader);

    const BDC_ERID& GetFieldId() const { return m_fieldId; }
    const std::string& GetImplementName() const { return m_implementName; }
    double GetWorkingWidth() const { return m_workingWidth; }
    double GetLateralOffset() const { return m_lateralOffset; }
    std::uint32_t GetLateralOffsetType() const { return m_lateralOffsetType; }
    double GetInlineOffset() const { return m_inlineOffset; }
    const BDC_ERID& GetMachineTypeId() const { return m_machineTypeId; }
    const BDC_ERID& GetMachineNameId() const { return m_machineNameId; }
    const BDC_ERID& GetMachineModelId() const { return m_machineModelId; }
    std::int32_t GetConnectionType() const { return m_connectionType; }
    // Two-point hitch, drawbar and front-mounted implements pivot.
    bool IsConnectionTypePivoting() const;
    double GetMachineLateralReceiverOffset() const { return m_machineLateralReceiverOffset; }
    double GetMachineInlineReceiverOffset() const { return m_machineInlineReceiverOffset; }
    double GetMachineInlineConnectionPointOffset() const { return m_machineInlineConnectionPointOffset; }
    std::uint32_t GetMachineLateralReceiverOffsetType() const { return m_machineLateralReceiverOffsetType; }
    std::uint32_t GetMachineInlineReceiverOffsetType() const { return m_machineInlineReceiverOffsetType; }
    double GetImplementPhysicalWidth() const { return m_implementPhysicalWidth; }
    double GetImplementLength() const { return m_implementLength; }
    double GetImplementLateralControlPointOffset() const { return m_implementLateralControlPointOffset; }
    double GetImplementInlineFrontOffset() const { return m_implementInlineFrontOffset; }
    double GetImplementLateralReceiverOffset() const { return m_implementLateralReceiverOffset; }
    double GetImplementInlineReceiverOffset() const { return m_implementInlineReceiverOffset; }
    std::uint32_t GetImplementLateralControlPointOffsetType() const { return m_implementLateralControlPointOffsetType; }
    std::uint32_t GetImplementInlineControlPointOffsetType() const { return m_implementInlineControlPointOffsetType; }
    std::uint32_t GetImplementInlineFrontOffsetType() const { return m_implementInlineFrontOffsetType; }
    std::uint32_t GetImplementLateralReceiverOffsetType() const { return m_implementLateralReceiverOffsetType; }
    std::uint32_t GetImplementInlineReceiverOffsetType() const { return m_implementInlineReceiverOffsetType; }
    const BDC_ERID& GetImplementTypeId() const { return m_implementTypeId; }
    const BDC_ERID& GetImplementNameId() const { return m_implementNameId; }
    const BDC_ERID& GetImplementModelId() const { return m_implementModelId; }
    double GetImplementWidth() const { return m_implementWidth; }
    double GetImplementInlineControlPointOffset() const { return m_implementInlineControlPointOffset; }
    bool IsAttached() const { return m_attached; }
    bool HasEquipmentChanged() const { return m_equipmentChanged; }

private:
    void GetMachineOffsetsAndType();
    void GetImplementOffsetsAndType();
    void ReadEquipmentSelections();
    void ReadImplementPlacement();

    BDC_ERID m_fieldId;
    std::string m_implementName;
    double m_workingWidth = DEFAULT_WIDTH;
    double m_lateralOffset = 0.0;
    std::uint32_t m_lateralOffsetType = 1;
    double m_inlineOffset = 0.0;
    BDC_ERID m_machineTypeId;
    BDC_ERID m_machineNameId;
    BDC_ERID m_machineModelId;
    std::int32_t m_connectionType = -1;
    double m_machineLateralReceiverOffset = 0.0;
    double m_machineInlineReceiverOffset = 0.0;
    double m_machineInlineConnectionPointOffset = 0.0;
    std::uint32_t m_machineLateralReceiverOffsetType = 1;
    std::uint32_t m_machineInlineReceiverOffsetType = 1;
    double m_implementPhysicalWidth = 0.0;
    double m_implementLength = 0.0;
    double m_implementLateralControlPointOffset = 0.0;
    double m_implementInlineFrontOffset = 0.0;
    double m_implementLateralReceiverOffset = 0.0;
    double m_implementInlineReceiverOffset = 0.0;
    std::uint32_t m_implementLateralControlPointOffsetType = 1;
    std::uint32_t m_implementInlineControlPointOffsetType = 1;
    std::uint32_t m_implementInlineFrontOffsetType = 1;
    std::uint32_t m_implementLateralReceiverOffsetType = 1;
    std::uint32_t m_implementInlineReceiverOffsetType = 1;
    // Only while a read runs.
    const CSDRDataObjectReader* m_reader = nullptr;
    bool m_attached = false;
    bool m_equipmentChanged = false;
    BDC_ERID m_implementTypeId;
    BDC_ERID m_implementNameId;
    BDC_ERID m_implementModelId;
    double m_implementWidth = DEFAULT_WIDTH;
    double m_implementInlineControlPointOffset = 0.0;
};
