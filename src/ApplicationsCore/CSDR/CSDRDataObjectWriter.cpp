#include "CSDR/CSDRDataObjectWriter.hpp"


bool CSDRDataObjectWriter::SetClientERID(BDC_ERID value)
{
    return Write([&value](CSDRDataObject& o) { o.m_resources.SetClientERID(value); });
}

bool CSDRDataObjectWriter::SetFarmERID(BDC_ERID value)
{
    return Write([&value](CSDRDataObject& o) { o.m_resources.SetFarmERID(value); });
}

bool CSDRDataObjectWriter::SetFieldERID(BDC_ERID value)
{
    return Write([&value](CSDRDataObject& o) { o.m_resources.SetFieldERID(value); });
}

bool CSDRDataObjectWriter::SetTaskERID(BDC_ERID value)
{
    return Write([&value](CSDRDataObject& o) { o.m_resources.SetTaskERID(value); });
}

bool CSDRDataObjectWriter::SetOperatorERID(BDC_ERID value)
{
    return Write([&value](CSDRDataObject& o) { o.m_resources.SetOperatorERID(value); });
}

bool CSDRDataObjectWriter::SetLicense(std::string value)
{
    return Write([&value](CSDRDataObject& o) { o.m_resources.SetLicense(value); });
}

bool CSDRDataObjectWriter::SetTaskNotes(std::string value)
{
    return Write([&value](CSDRDataObject& o) { o.m_resources.SetTaskNotes(value); });
}

bool CSDRDataObjectWriter::SetWindSpeed(VariableNumber value)
{
    return Write([&value](CSDRDataObject& o) { o.m_conditions.SetWindSpeed(value); });
}

bool CSDRDataObjectWriter::SetWindDirection(DefinedTypeValue value)
{
    return Write([&value](CSDRDataObject& o) { o.m_conditions.SetWindDirection(value); });
}

bool CSDRDataObjectWriter::SetTemperature(VariableNumber value)
{
    return Write([&value](CSDRDataObject& o) { o.m_conditions.SetTemperature(value); });
}

bool CSDRDataObjectWriter::SetSkyCondition(DefinedTypeValue value)
{
    return Write([&value](CSDRDataObject& o) { o.m_conditions.SetSkyCondition(value); });
}

bool CSDRDataObjectWriter::SetHumidity(VariableNumber value)
{
    return Write([&value](CSDRDataObject& o) { o.m_conditions.SetHumidity(value); });
}

bool CSDRDataObjectWriter::SetSoilTemperature(VariableNumber value)
{
    return Write([&value](CSDRDataObject& o) { o.m_conditions.SetSoilTemperature(value); });
}

bool CSDRDataObjectWriter::SetSoilMoisture(DefinedTypeValue value)
{
    return Write([&value](CSDRDataObject& o) { o.m_conditions.SetSoilMoisture(value); });
}

bool CSDRDataObjectWriter::SetCropGrowth(std::string value)
{
    return Write([&value](CSDRDataObject& o) { o.m_conditions.SetCropGrowth(value); });
}

bool CSDRDataObjectWriter::SetMachineTypeERID(BDC_ERID value)
{
    return Write([&value](CSDRDataObject& o) { o.m_equipment.SetMachineTypeERID(value); });
}

bool CSDRDataObjectWriter::SetMachineModelERID(BDC_ERID value)
{
    return Write([&value](CSDRDataObject& o) { o.m_equipment.SetMachineModelERID(value); });
}

bool CSDRDataObjectWriter::SetMachineNameERID(BDC_ERID value)
{
    return Write([&value](CSDRDataObject& o) { o.m_equipment.SetMachineNameERID(value); });
}

bool CSDRDataObjectWriter::SetMachineTypeRefID(std::uint32_t value)
{
    return Write([value](CSDRDataObject& o) { o.m_equipment.SetMachineTypeRefID(value); });
}

bool CSDRDataObjectWriter::SetIsHarvestingMachine(std::uint32_t value)
{
    return Write([value](CSDRDataObject& o) { o.m_equipment.SetIsHarvestingMachine(value); });
}

bool CSDRDataObjectWriter::SetConnectionType(DefinedTypeValue value)
{
    return Write([&value](CSDRDataObject& o) { o.m_equipment.SetConnectionType(value); });
}

bool CSDRDataObjectWriter::SetNonSteeringAxleLocation(DefinedTypeValue value)
{
    return Write([&value](CSDRDataObject& o) { o.m_equipment.SetNonSteeringAxleLocation(value); });
}

bool CSDRDataObjectWriter::SetMachineOffsetSettings(MachineOffsetSettings value)
{
    return Write([&value](CSDRDataObject& o) { o.m_equipment.SetMachineOffsetSettings(value); });
}

bool CSDRDataObjectWriter::SetResourcesChanged(int value)
{
    return Write([value](CSDRDataObject& o) { o.m_changeInResources = std::uint8_t(value); });
}

bool CSDRDataObjectWriter::SetConditionsChanged(int value)
{
    return Write([value](CSDRDataObject& o) { o.m_changeInConditions = std::uint8_t(value); });
}

bool CSDRDataObjectWriter::SetEquipmentChanged(int value)
{
    return Write([value](CSDRDataObject& o) { o.m_changeInEquipment = std::uint8_t(value); });
}

bool CSDRDataObjectWriter::SetReasonForPublish(std::int32_t value)
{
    return Write([value](CSDRDataObject& o) { o.m_reasonForPublish = value; });
}

bool CSDRDataObjectWriter::SetImplementTypeERID(BDC_ERID value, std::uint32_t n)
{
    return WriteImplement(n, [&value](Implement& i) { i.SetImplementTypeERID(value); });
}

bool CSDRDataObjectWriter::SetImplementModelERID(BDC_ERID value, std::uint32_t n)
{
    return WriteImplement(n, [&value](Implement& i) { i.SetImplementModelERID(value); });
}

bool CSDRDataObjectWriter::SetImplementNameERID(BDC_ERID value, std::uint32_t n)
{
    return WriteImplement(n, [&value](Implement& i) { i.SetImplementNameERID(value); });
}

bool CSDRDataObjectWriter::SetImplementTypeRefID(std::uint32_t value, std::uint32_t n)
{
    return WriteImplement(n, [value](Implement& i) { i.SetImplementTypeRefID(value); });
}

bool CSDRDataObjectWriter::SetImplementTypeString(std::string value, std::uint32_t n)
{
    return WriteImplement(n, [&value](Implement& i) { i.SetImplementTypeString(value); });
}

bool CSDRDataObjectWriter::SetImplementOffsetSettings(ImplementOffsetSettings value, std::uint32_t n)
{
    return WriteImplement(n, [&value](Implement& i) { i.SetImplementOffsetSettings(value); });
}

bool CSDRDataObjectWriter::SetImplementReceiverPointSettings(ImplementReceiverPointSettings value, std::uint32_t n)
{
    return WriteImplement(n, [&value](Implement& i) { i.SetImplementReceiverPointSettings(value); });
}

bool CSDRDataObjectWriter::SetImplementWidthSettings(ImplementWidthSettings value, std::uint32_t n)
{
    return WriteImplement(n, [&value](Implement& i) { i.SetImplementWidthSettings(value); });
}

bool CSDRDataObjectWriter::SetTotalLateralOffset(VariableNumber value, std::uint32_t n)
{
    return WriteImplement(n, [&value](Implement& i) { i.SetTotalLateralOffset(value); });
}

bool CSDRDataObjectWriter::SetTotalLateralOffsetType(DefinedTypeValue value, std::uint32_t n)
{
    return WriteImplement(n, [&value](Implement& i) { i.SetTotalLateralOffsetType(value); });
}

bool CSDRDataObjectWriter::SetTotalInlineOffset(VariableNumber value, std::uint32_t n)
{
    return WriteImplement(n, [&value](Implement& i) { i.SetTotalInlineOffset(value); });
}

bool CSDRDataObjectWriter::SetTotalInlineOffsetType(DefinedTypeValue value, std::uint32_t n)
{
    return WriteImplement(n, [&value](Implement& i) { i.SetTotalInlineOffsetType(value); });
}
