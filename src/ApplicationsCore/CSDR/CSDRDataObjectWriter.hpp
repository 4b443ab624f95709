#pragma once

#include <cstdint>
#include <string>

#include "CSDR/CSDRDataObjectReader.hpp"

// The current setup data task's scoped write access to its working copy: every
// getter of the reader and one setter per field. A setter stores the value
// and answers true; false, changing nothing, without an object or for an
// implement number other than 1 to 3. Texts are cut to their fields.
class CSDRDataObjectWriter : public CSDRDataObjectReader {
public:
    explicit CSDRDataObjectWriter(const std::uint8_t* updateMessage) : CSDRDataObjectReader(updateMessage) {}
    explicit CSDRDataObjectWriter(CSDRDataObject* object) : CSDRDataObjectReader(object) {}
    ~CSDRDataObjectWriter() override = default;

    bool SetClientERID(BDC_ERID value);
    bool SetFarmERID(BDC_ERID value);
    bool SetFieldERID(BDC_ERID value);
    bool SetTaskERID(BDC_ERID value);
    bool SetOperatorERID(BDC_ERID value);
    bool SetLicense(std::string value);
    bool SetTaskNotes(std::string value);
    bool SetWindSpeed(VariableNumber value);
    bool SetWindDirection(DefinedTypeValue value);
    bool SetTemperature(VariableNumber value);
    bool SetSkyCondition(DefinedTypeValue value);
    bool SetHumidity(VariableNumber value);
    bool SetSoilTemperature(VariableNumber value);
    bool SetSoilMoisture(DefinedTypeValue value);
    bool SetCropGrowth(std::string value);
    bool SetMachineTypeERID(BDC_ERID value);
    bool SetMachineModelERID(BDC_ERID value);
    bool SetMachineNameERID(BDC_ERID value);
    bool SetMachineTypeRefID(std::uint32_t value);
    bool SetIsHarvestingMachine(std::uint32_t value);
    bool SetConnectionType(DefinedTypeValue value);
    bool SetNonSteeringAxleLocation(DefinedTypeValue value);
    bool SetMachineOffsetSettings(MachineOffsetSettings value);
    bool SetResourcesChanged(int value);
    bool SetConditionsChanged(int value);
    bool SetEquipmentChanged(int value);
    bool SetReasonForPublish(std::int32_t value);

    // Implement n, 1 to 3.
    bool SetImplementTypeERID(BDC_ERID value, std::uint32_t n);
    bool SetImplementModelERID(BDC_ERID value, std::uint32_t n);
    bool SetImplementNameERID(BDC_ERID value, std::uint32_t n);
    bool SetImplementTypeRefID(std::uint32_t value, std::uint32_t n);
    bool SetImplementTypeString(std::string value, std::uint32_t n);
    bool SetImplementOffsetSettings(ImplementOffsetSettings value, std::uint32_t n);
    bool SetImplementReceiverPointSettings(ImplementReceiverPointSettings value, std::uint32_t n);
    bool SetImplementWidthSettings(ImplementWidthSettings value, std::uint32_t n);
    bool SetTotalLateralOffset(VariableNumber value, std::uint32_t n);
    bool SetTotalLateralOffsetType(DefinedTypeValue value, std::uint32_t n);
    bool SetTotalInlineOffset(VariableNumber value, std::uint32_t n);
    bool SetTotalInlineOffsetType(DefinedTypeValue value, std::uint32_t n);

private:
    template <typename Change>
    bool Write(Change change)
    {
        if (m_data == nullptr)
            return false;
        change(*m_data);
        return true;
    }
    template <typename Change>
    bool WriteImplement(std::uint32_t n, Change change)
    {
        Implement* implement = m_data != nullptr ? m_data->m_equipment.GetImplement(n) : nullptr;
        if (implement == nullptr)
            return false;
        change(*implement);
        return true;
    }
};
