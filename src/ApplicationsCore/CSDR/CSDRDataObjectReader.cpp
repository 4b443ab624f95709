#include "CSDR/CSDRDataObjectReader.hpp"

#include <cstring>

CSDRDataObjectReader::CSDRDataObjectReader(const std::uint8_t* updateMessage)
    : IPCDataObjectAccessor(updateMessage), m_data(dynamic_cast<CSDRDataObject*>(m_object))
{
}

CSDRDataObjectReader::CSDRDataObjectReader(CSDRDataObject* object) : IPCDataObjectAccessor(object), m_data(object) {}

const Implement* CSDRDataObjectReader::FindImplement(std::uint32_t n) const
{
    return m_data != nullptr ? m_data->m_equipment.GetImplement(n) : nullptr;
}

bool CSDRDataObjectReader::GetLicense(char* buffer) const
{
    if (m_data == nullptr || buffer == nullptr)
        return false;
    std::memcpy(buffer, m_data->m_resources.GetLicense(), Resources::LICENSE_SIZE);
    return true;
}

bool CSDRDataObjectReader::GetTaskNotes(char* buffer) const
{
    if (m_data == nullptr || buffer == nullptr)
        return false;
    std::memcpy(buffer, m_data->m_resources.GetTaskNotes(), Resources::TASK_NOTES_SIZE);
    return true;
}

bool CSDRDataObjectReader::GetCropGrowth(char* buffer) const
{
    if (m_data == nullptr || buffer == nullptr)
        return false;
    std::memcpy(buffer, m_data->m_conditions.GetCropGrowth(), Conditions::CROP_GROWTH_SIZE);
    return true;
}

bool CSDRDataObjectReader::GetClientERID(BDC_ERID& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_resources.GetClientERID(); });
}

bool CSDRDataObjectReader::GetFarmERID(BDC_ERID& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_resources.GetFarmERID(); });
}

bool CSDRDataObjectReader::GetFieldERID(BDC_ERID& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_resources.GetFieldERID(); });
}

bool CSDRDataObjectReader::GetTaskERID(BDC_ERID& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_resources.GetTaskERID(); });
}

bool CSDRDataObjectReader::GetOperatorERID(BDC_ERID& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_resources.GetOperatorERID(); });
}

bool CSDRDataObjectReader::GetWindSpeed(VariableNumber& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_conditions.GetWindSpeed(); });
}

bool CSDRDataObjectReader::GetWindDirection(DefinedTypeValue& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_conditions.GetWindDirection(); });
}

bool CSDRDataObjectReader::GetTemperature(VariableNumber& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_conditions.GetTemperature(); });
}

bool CSDRDataObjectReader::GetSkyCondition(DefinedTypeValue& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_conditions.GetSkyCondition(); });
}

bool CSDRDataObjectReader::GetHumidity(VariableNumber& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_conditions.GetHumidity(); });
}

bool CSDRDataObjectReader::GetSoilTemperature(VariableNumber& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_conditions.GetSoilTemperature(); });
}

bool CSDRDataObjectReader::GetSoilMoisture(DefinedTypeValue& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_conditions.GetSoilMoisture(); });
}

bool CSDRDataObjectReader::GetMachineTypeERID(BDC_ERID& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_equipment.GetMachineTypeERID(); });
}

bool CSDRDataObjectReader::GetMachineModelERID(BDC_ERID& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_equipment.GetMachineModelERID(); });
}

bool CSDRDataObjectReader::GetMachineNameERID(BDC_ERID& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_equipment.GetMachineNameERID(); });
}

bool CSDRDataObjectReader::GetMachineTypeRefID(std::uint32_t& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_equipment.GetMachineTypeRefID(); });
}

bool CSDRDataObjectReader::GetConnectionType(DefinedTypeValue& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_equipment.GetConnectionType(); });
}

bool CSDRDataObjectReader::GetNonSteeringAxleLocation(DefinedTypeValue& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_equipment.GetNonSteeringAxleLocation(); });
}

bool CSDRDataObjectReader::GetIsHarvestingMachine(std::uint8_t& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return static_cast<std::uint8_t>(o.m_equipment.GetIsHarvestingMachine()); });
}

bool CSDRDataObjectReader::GetLateralReceiverOffset(VariableNumber& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_equipment.GetMachineOffsetSettings().receiverLateralOffset; });
}

bool CSDRDataObjectReader::GetLateralReceiverOffsetType(DefinedTypeValue& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_equipment.GetMachineOffsetSettings().receiverLateralOffsetSide; });
}

bool CSDRDataObjectReader::GetInlineReceiverOffset(VariableNumber& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_equipment.GetMachineOffsetSettings().receiverInlineOffset; });
}

bool CSDRDataObjectReader::GetInlineReceiverOffsetType(DefinedTypeValue& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_equipment.GetMachineOffsetSettings().receiverInlineOffsetDirection; });
}

bool CSDRDataObjectReader::GetInlineConnectionPointOffset(VariableNumber& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_equipment.GetMachineOffsetSettings().connectionInlineOffset; });
}

bool CSDRDataObjectReader::GetInlineConnectionPointOffsetType(DefinedTypeValue& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_equipment.GetMachineOffsetSettings().connectionInlineOffsetDirection; });
}

bool CSDRDataObjectReader::GetMachineOffsetSettings(MachineOffsetSettings& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_equipment.GetMachineOffsetSettings(); });
}

bool CSDRDataObjectReader::HasResourcesChanged(std::uint8_t& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_changeInResources; });
}

bool CSDRDataObjectReader::HasConditionsChanged(std::uint8_t& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_changeInConditions; });
}

bool CSDRDataObjectReader::HasEquipmentChanged(std::uint8_t& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_changeInEquipment; });
}

bool CSDRDataObjectReader::GetReasonForPublish(std::int32_t& out) const
{
    return Copy(out, [](const CSDRDataObject& o) { return o.m_reasonForPublish; });
}

bool CSDRDataObjectReader::GetImplementTypeERID(BDC_ERID& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementTypeERID(); });
}

bool CSDRDataObjectReader::GetImplementModelERID(BDC_ERID& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementModelERID(); });
}

bool CSDRDataObjectReader::GetImplementNameERID(BDC_ERID& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementNameERID(); });
}

bool CSDRDataObjectReader::GetImplementTypeRefID(std::uint32_t& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementTypeRefID(); });
}

bool CSDRDataObjectReader::GetImplementTypeString(std::string& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementTypeString(); });
}

bool CSDRDataObjectReader::GetImplementLateralControlPointOffset(VariableNumber& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementOffsetSettings().controlPointLateralOffset; });
}

bool CSDRDataObjectReader::GetImplementLateralControlPointOffsetType(DefinedTypeValue& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementOffsetSettings().controlPointLateralOffsetSide; });
}

bool CSDRDataObjectReader::GetImplementInlineControlPointOffset(VariableNumber& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementOffsetSettings().controlPointInlineOffset; });
}

bool CSDRDataObjectReader::GetImplementInlineControlPointOffsetType(DefinedTypeValue& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementOffsetSettings().controlPointInlineOffsetDirection; });
}

bool CSDRDataObjectReader::GetImplementInlineFrontOffset(VariableNumber& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementOffsetSettings().frontOffset; });
}

bool CSDRDataObjectReader::GetImplementInlineFrontOffsetType(DefinedTypeValue& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementOffsetSettings().frontOffsetDirection; });
}

bool CSDRDataObjectReader::GetImplementLength(VariableNumber& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementOffsetSettings().implementLength; });
}

bool CSDRDataObjectReader::GetImplementLateralReceiverOffset(VariableNumber& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementReceiverPointSettings().lateralOffset; });
}

bool CSDRDataObjectReader::GetImplementLateralReceiverOffsetType(DefinedTypeValue& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementReceiverPointSettings().lateralOffsetSide; });
}

bool CSDRDataObjectReader::GetImplementInlineReceiverOffset(VariableNumber& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementReceiverPointSettings().inlineOffset; });
}

bool CSDRDataObjectReader::GetImplementInlineReceiverOffsetType(DefinedTypeValue& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementReceiverPointSettings().inlineOffsetDirection; });
}

bool CSDRDataObjectReader::GetImplementWidth(VariableNumber& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementWidthSettings().implementWidth; });
}

bool CSDRDataObjectReader::GetImplementNumberOfRows(VariableNumber& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementWidthSettings().implementWidthRows; });
}

bool CSDRDataObjectReader::GetImplementRowWidth(VariableNumber& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementWidthSettings().implementWidthRowWidth; });
}

bool CSDRDataObjectReader::GetTrackSpacing(VariableNumber& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementWidthSettings().trackSpacing; });
}

bool CSDRDataObjectReader::GetTrackSpacingNumberOfRows(VariableNumber& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementWidthSettings().trackSpacingRows; });
}

bool CSDRDataObjectReader::GetTrackSpacingRowWidth(VariableNumber& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementWidthSettings().trackSpacingRowWidth; });
}

bool CSDRDataObjectReader::GetPhysicalWidth(VariableNumber& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementWidthSettings().physicalImplementWidth; });
}

bool CSDRDataObjectReader::GetImplementRowWidthUsed(std::uint8_t& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return std::uint8_t(i.GetImplementWidthSettings().useRows ? 1 : 0); });
}

bool CSDRDataObjectReader::GetTotalLateralOffset(VariableNumber& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetTotalLateralOffset(); });
}

bool CSDRDataObjectReader::GetTotalLateralOffsetType(DefinedTypeValue& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetTotalLateralOffsetType(); });
}

bool CSDRDataObjectReader::GetTotalInlineOffset(VariableNumber& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetTotalInlineOffset(); });
}

bool CSDRDataObjectReader::GetTotalInlineOffsetType(DefinedTypeValue& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetTotalInlineOffsetType(); });
}

bool CSDRDataObjectReader::GetImplementOffsetSettings(ImplementOffsetSettings& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementOffsetSettings(); });
}

bool CSDRDataObjectReader::GetImplementReceiverPointSettings(ImplementReceiverPointSettings& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementReceiverPointSettings(); });
}

bool CSDRDataObjectReader::GetImplementWidthSettings(ImplementWidthSettings& out, std::uint32_t n) const
{
    return CopyImplement(out, n, [](const Implement& i) { return i.GetImplementWidthSettings(); });
}
