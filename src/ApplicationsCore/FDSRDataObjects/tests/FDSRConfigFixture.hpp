#pragma once

#include <array>
#include <memory>
#include <string>

#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "FDSRPartitions.hpp"

// A configuration as the documentation task sets it up: a run-time object,
// the virtual equipment 1 with its three virtual sections (whole width, left
// half, right half), each with a recording-state element that reads "off",
// and the sections entered in the run-time object's map.
class FDSRConfigFixture : public FDSRPartitions {
protected:
    void SetUp() override
    {
        FDSRPartitions::SetUp();
        m_object = std::make_unique<FDSRConfigDataObject>(m_config);
        m_runTime = std::make_unique<FDSRRunTimeDataObject>(m_runtime);
        m_object->SetRunTimeDataObject(m_runTime.get());
        m_virtual = m_object->AddEquipment(1, FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_1, 3, 0, 0);
        for (std::uint32_t& id : m_sectionIds)
            id = AddSection(*m_virtual, true);
    }

    // A section with its recording-state element, in the equipment and in
    // the run-time object.
    std::uint32_t AddSection(FDSREquipmentConfiguration& equipment, bool isVirtual)
    {
        const std::uint32_t id = FDSRGetNextUniqueID();
        const std::uint32_t element = FDSRGetNextUniqueID();
        VariableNumber width;
        width.SetValueWithUnitId(FDSR_REP_WORKING_WIDTH, "mm", 1000.0 * id);
        FDSROffsets offsets;
        offsets.LateralOffset.SetValueWithUnitId(FDSR_REP_LATERAL_OFFSET, "in", id);
        FDSRSection* section = equipment.Settings.AddSection(static_cast<std::int32_t>(equipment.EquipmentId),
                                                             isVirtual, id, width, offsets, element, true);
        m_runTime->CreateRecordingStateElement(element);
        SetRecording(id, false, section);
        m_runTime->AddSection(section);
        return id;
    }

    void SetRecording(std::uint32_t sectionId, bool on, FDSRSection* section = nullptr)
    {
        if (section == nullptr)
            m_runTime->GetSection(sectionId, section);
        DefinedTypeValue state;
        state.SetValue(FDSR_DT_WORK_STATE, on ? FDSR_MEMBER_WORKING : FDSR_MEMBER_NOT_WORKING);
        m_runTime->FindRecordingStateElement(section->RecordingStateElement)->SetValue(&state);
    }

    FDSRSection* RunTimeSection(std::uint32_t id) const
    {
        FDSRSection* section = nullptr;
        m_runTime->GetSection(id, section);
        return section;
    }

    static VariableNumber Number(std::uint32_t tag, const std::string& unit, double value)
    {
        VariableNumber number;
        number.SetValueWithUnitId(tag, unit, value);
        return number;
    }

    static DefinedTypeValue Defined(std::uint32_t tag, std::uint32_t member)
    {
        DefinedTypeValue value;
        value.SetValue(tag, member);
        return value;
    }

    static BDC_ERID Id(std::uint8_t last)
    {
        std::uint8_t bytes[16] = {};
        bytes[15] = last;
        return BDC_ERID(bytes);
    }

    std::unique_ptr<FDSRConfigDataObject> m_object;
    std::unique_ptr<FDSRRunTimeDataObject> m_runTime;
    FDSREquipmentConfiguration* m_virtual = nullptr;
    std::array<std::uint32_t, 3> m_sectionIds{};
};
