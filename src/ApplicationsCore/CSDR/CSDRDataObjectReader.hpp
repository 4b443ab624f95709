#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/ImplementOffsetSettings.hpp"
#include "CSDR/ImplementReceiverPointSettings.hpp"
#include "CSDR/ImplementWidthSettings.hpp"
#include "CSDR/MachineOffsetSettings.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// Scoped read access to one copy of the current setup data: the copy is
// locked from construction to destruction. Every getter copies one field out
// and answers true; false, leaving the out-argument as it was, without an
// object or (for implement fields) for an implement number other than 1 to 3.
class CSDRDataObjectReader : public IPCDataObjectAccessor {
public:
    explicit CSDRDataObjectReader(const std::uint8_t* updateMessage);
    explicit CSDRDataObjectReader(CSDRDataObject* object);
    ~CSDRDataObjectReader() override = default;

    // Resources.
    bool GetClientERID(BDC_ERID& out) const;
    bool GetFarmERID(BDC_ERID& out) const;
    bool GetFieldERID(BDC_ERID& out) const;
    bool GetTaskERID(BDC_ERID& out) const;
    bool GetOperatorERID(BDC_ERID& out) const;
    // 20 bytes into buffer.
    bool GetLicense(char* buffer) const;
    // 255 bytes into buffer.
    bool GetTaskNotes(char* buffer) const;

    // Conditions.
    bool GetWindSpeed(VariableNumber& out) const;
    bool GetWindDirection(DefinedTypeValue& out) const;
    bool GetTemperature(VariableNumber& out) const;
    bool GetSkyCondition(DefinedTypeValue& out) const;
    bool GetHumidity(VariableNumber& out) const;
    // 21 bytes into buffer.
    bool GetCropGrowth(char* buffer) const;
    bool GetSoilTemperature(VariableNumber& out) const;
    bool GetSoilMoisture(DefinedTypeValue& out) const;

    // The machine.
    bool GetMachineTypeERID(BDC_ERID& out) const;
    bool GetMachineModelERID(BDC_ERID& out) const;
    bool GetMachineNameERID(BDC_ERID& out) const;
    bool GetMachineTypeRefID(std::uint32_t& out) const;
    bool GetConnectionType(DefinedTypeValue& out) const;
    bool GetNonSteeringAxleLocation(DefinedTypeValue& out) const;
    bool GetIsHarvestingMachine(std::uint8_t& out) const;
    bool GetLateralReceiverOffset(VariableNumber& out) const;
    bool GetLateralReceiverOffsetType(DefinedTypeValue& out) const;
    bool GetInlineReceiverOffset(VariableNumber& out) const;
    bool GetInlineReceiverOffsetType(DefinedTypeValue& out) const;
    bool GetInlineConnectionPointOffset(VariableNumber& out) const;
    bool GetInlineConnectionPointOffsetType(DefinedTypeValue& out) const;
    bool GetMachineOffsetSettings(MachineOffsetSettings& out) const;

    // Implement n, 1 to 3.
    bool GetImplementTypeERID(BDC_ERID& out, std::uint32_t n) const;
    bool GetImplementModelERID(BDC_ERID& out, std::uint32_t n) const;
    bool GetImplementNameERID(BDC_ERID& out, std::uint32_t n) const;
    bool GetImplementTypeRefID(std::uint32_t& out, std::uint32_t n) const;
    bool GetImplementTypeString(std::string& out, std::uint32_t n) const;
    bool GetImplementLateralControlPointOffset(VariableNumber& out, std::uint32_t n) const;
    bool GetImplementLateralControlPointOffsetType(DefinedTypeValue& out, std::uint32_t n) const;
    bool GetImplementInlineControlPointOffset(VariableNumber& out, std::uint32_t n) const;
    bool GetImplementInlineControlPointOffsetType(DefinedTypeValue& out, std::uint32_t n) const;
    bool GetImplementInlineFrontOffset(VariableNumber& out, std::uint32_t n) const;
    bool GetImplementInlineFrontOffsetType(DefinedTypeValue& out, std::uint32_t n) const;
    bool GetImplementLength(VariableNumber& out, std::uint32_t n) const;
    bool GetImplementLateralReceiverOffset(VariableNumber& out, std::uint32_t n) const;
    bool GetImplementLateralReceiverOffsetType(DefinedTypeValue& out, std::uint32_t n) const;
    bool GetImplementInlineReceiverOffset(VariableNumber& out, std::uint32_t n) const;
    bool GetImplementInlineReceiverOffsetType(DefinedTypeValue& out, std::uint32_t n) const;
    bool GetImplementWidth(VariableNumber& out, std::uint32_t n) const;
    bool GetImplementNumberOfRows(VariableNumber& out, std::uint32_t n) const;
    bool GetImplementRowWidth(VariableNumber& out, std::uint32_t n) const;
    bool GetTrackSpacing(VariableNumber& out, std::uint32_t n) const;
    bool GetTrackSpacingNumberOfRows(VariableNumber& out, std::uint32_t n) const;
    bool GetTrackSpacingRowWidth(VariableNumber& out, std::uint32_t n) const;
    bool GetPhysicalWidth(VariableNumber& out, std::uint32_t n) const;
    bool GetImplementRowWidthUsed(std::uint8_t& out, std::uint32_t n) const;
    bool GetTotalLateralOffset(VariableNumber& out, std::uint32_t n) const;
    bool GetTotalLateralOffsetType(DefinedTypeValue& out, std::uint32_t n) const;
    bool GetTotalInlineOffset(VariableNumber& out, std::uint32_t n) const;
    bool GetTotalInlineOffsetType(DefinedTypeValue& out, std::uint32_t n) const;
    bool GetImplementOffsetSettings(ImplementOffsetSettings& out, std::uint32_t n) const;
    bool GetImplementReceiverPointSettings(ImplementReceiverPointSettings& out, std::uint32_t n) const;
    bool GetImplementWidthSettings(ImplementWidthSettings& out, std::uint32_t n) const;

    // The publish.
    bool HasResourcesChanged(std::uint8_t& out) const;
    bool HasConditionsChanged(std::uint8_t& out) const;
    bool HasEquipmentChanged(std::uint8_t& out) const;
    bool GetReasonForPublish(std::int32_t& out) const;

protected:
    const Implement* FindImplement(std::uint32_t n) const;

    template <typename T, typename Field>
    bool Copy(T& out, Field field) const
    {
        if (m_data == nullptr)
            return false;
        out = field(*m_data);
        return true;
    }
    template <typename T, typename Field>
    bool CopyImplement(T& out, std::uint32_t n, Field field) const
    {
        const Implement* implement = FindImplement(n);
        if (implement == nullptr)
            return false;
        out = field(*implement);
        return true;
    }

    CSDRDataObject* m_data = nullptr;
};
