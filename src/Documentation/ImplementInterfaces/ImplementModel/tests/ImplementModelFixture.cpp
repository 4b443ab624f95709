#include "ImplementModelFixture.hpp"

#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"

namespace {

std::uint32_t IdOf(const std::unique_ptr<ImplementElement>& element)
{
    return element != nullptr ? element->ElementId : 0;
}

template <typename T, typename Create>
void Mirror(const std::vector<T*>& from, FDSRRunTimeDataObject& runTime,
            T* (FDSRRunTimeDataObject::*find)(std::uint32_t) const, Create create)
{
    for (const T* element : from) {
        const auto number = static_cast<std::uint32_t>(element->GetElementNumber());
        T* target = (runTime.*find)(number);
        if (target == nullptr)
            target = (runTime.*create)(number);
        ASSERT_NE(target, nullptr) << number;
        *target = *element;
    }
}

} // namespace

void DescribeImplement(const ImplementBase& implement, ImplementInterfacesDataObjectWriter& writer)
{
    FDSREquipmentConfiguration* equipment =
        writer.CreateEquipment(implement.ImplementId, implement.ImplementType);
    ASSERT_NE(equipment, nullptr);
    const VariableNumber none;
    for (const auto& meter : implement.GetMeterList()) {
        FDSRMeter* record = equipment->Settings.AddMeter(
            implement.ImplementId, 0, meter->MeterId, 2, IdOf(meter->TargetElement),
            IdOf(meter->MeasuredElement), IdOf(meter->MeteredElement), IdOf(meter->ControlElement),
            IdOf(meter->PresentationElement), meter->BusType, meter->Representation, meter->UnitDomainId,
            meter->LastValue);
        ASSERT_NE(record, nullptr);
        if (meter->TargetElement)
            writer.CreateTargetElement(meter->TargetElement->ElementId, meter->TargetElement->Value,
                                       meter->TargetElement->TimeValue, true);
        if (meter->MeasuredElement)
            writer.CreateMeasuredElement(meter->MeasuredElement->ElementId, meter->MeasuredElement->Value,
                                         meter->MeasuredElement->TimeValue, true);
        if (meter->MeteredElement)
            writer.CreateMeteredElement(meter->MeteredElement->ElementId, meter->MeteredElement->Value,
                                        meter->MeteredElement->TimeValue, true);
        if (meter->ControlElement)
            writer.CreateControlElement(meter->ControlElement->ElementId, meter->ControlElement->Value,
                                        meter->ControlElement->TimeValue, meter->ControlElement->Enabled);
        if (meter->PresentationElement)
            writer.CreatePresentationElement(meter->PresentationElement->ElementId,
                                             meter->PresentationElement->Value,
                                             meter->PresentationElement->TimeValue, true);
        writer.AddMeterState(meter->MeterId, meter->MeterState);
        for (const auto& section : meter->Sections) {
            FDSRSection* sectionRecord = equipment->Settings.AddSection(
                static_cast<std::int32_t>(implement.ImplementId), false, section->SectionId, section->Width,
                section->Offsets, section->Element.ElementId, true);
            ASSERT_NE(sectionRecord, nullptr);
            sectionRecord->AddMeterId(meter->MeterId);
            record->AddSectionId(section->SectionId);
            writer.CreateRecordingStateElement(section->Element.ElementId, section->State, none, true);
            writer.AddSection(sectionRecord);
        }
    }
    for (const auto& totals : implement.GetTotalsList()) {
        FDSRTotalRecord* record = writer.CreateTotalRecord(
            totals->TotalsId, totals->Kind, totals->B, static_cast<std::uint8_t>(totals->C), totals->MeterId);
        ASSERT_NE(record, nullptr);
        record->Value = totals->Value;
        record->Flag = totals->Flag;
        equipment->Settings.AddTotalsLink(implement.ImplementId, totals->TotalsId);
    }
}

void TakeImplementData(ImplementInterfacesDataObjectReader& reader, FDSRConfigDataObject& config,
                       FDSRRunTimeDataObject& runTime)
{
    {
        FDSRConfigDataObjectWriter writer(&config);
        writer.MergeChangeCode(reader.GetChangeCode());
        writer.SetImplementDataRevision(reader.GetRevision());
    }
    for (std::size_t i = config.GetEquipmentList().size(); i-- > 0;) {
        if (config.GetEquipmentList()[i]->Virtual == 0)
            config.DestroyEquipmentAt(i);
    }
    for (const FDSREquipmentConfiguration* equipment : reader.GetEquipmentList()) {
        FDSREquipmentConfiguration* copy =
            config.AddEquipment(0, equipment->EquipmentId, equipment->EquipmentClass,
                                equipment->ImplementType, equipment->ControllerModel);
        ASSERT_NE(copy, nullptr);
        *copy = *equipment;
    }

    runTime.ClearImplementData();
    Mirror(reader.GetTargetElements(), runTime, &FDSRRunTimeDataObject::FindTargetElement,
           &FDSRRunTimeDataObject::CreateTargetElement);
    Mirror(reader.GetControlElements(), runTime, &FDSRRunTimeDataObject::FindControlElement,
           &FDSRRunTimeDataObject::CreateControlElement);
    Mirror(reader.GetMeteredElements(), runTime, &FDSRRunTimeDataObject::FindMeteredElement,
           &FDSRRunTimeDataObject::CreateMeteredElement);
    Mirror(reader.GetMeasuredElements(), runTime, &FDSRRunTimeDataObject::FindMeasuredElement,
           &FDSRRunTimeDataObject::CreateMeasuredElement);
    Mirror(reader.GetPresentationElements(), runTime, &FDSRRunTimeDataObject::FindPresentationElement,
           &FDSRRunTimeDataObject::CreatePresentationElement);
    Mirror(reader.GetRecordingStateElements(), runTime, &FDSRRunTimeDataObject::FindRecordingStateElement,
           &FDSRRunTimeDataObject::CreateRecordingStateElement);
    for (const FDSRTotalRecord* totals : reader.GetTotalRecords()) {
        const auto id = static_cast<std::uint32_t>(totals->TotalsId);
        FDSRTotalRecord* target = runTime.FindTotalRecord(id);
        if (target == nullptr)
            target = runTime.CreateTotalRecord(id);
        ASSERT_NE(target, nullptr) << id;
        *target = *totals;
    }
    for (const auto& [meterId, state] : reader.GetMeterStates())
        runTime.AddMeterState(meterId, state);
    for (const auto& [sectionId, section] : reader.GetSections())
        runTime.AddSection(section);
}
