/*
 * Keeps a function's product form in step with the cultural practice its working set reports. A
 * new practice runs through OnWorkStateValue to MapWorkState and SetWorkState, which hands the
 * form to the meters so that they can adapt their rates; ChildrenReady then decides whether it
 * stands or falls back to none. Meters and sections are plain pointers whose ids are repeated in
 * the base's id lists, so both must change together.
 */
#include "ISO11783_Devices/ISO_DeviceFunction.hpp"

#include "ISO11783_Devices/ISO_DeviceDataUpdateHandler.hpp"
#include "ISO11783_Devices/ISO_DeviceLinks.hpp"
#include "ISO11783_Devices/ISO_DeviceMeter.hpp"
#include "ISO11783_Devices/ISO_DeviceSection.hpp"
#include "ImplementModel/ImplementModel.hpp"

ISO_DeviceFunction::ISO_DeviceFunction(std::int32_t productForm, std::int32_t implementId)
    : FDSRFunction("ISO_DeviceFunction", productForm, implementId, 0)
{
}

std::int32_t ISO_DeviceFunction::MapWorkState(std::uint32_t value)
{
    // Cultural practices of ISO 11783-11: 1 fertilizing and 3 crop
    // protection apply a product, 2 sowing and planting seeds.
    switch (value) {
    case 1:
    case 3:
        return PRODUCT_FORM_APPLICATION;
    case 2:
        return PRODUCT_FORM_SEEDING;
    default:
        return PRODUCT_FORM_NONE;
    }
}

void ISO_DeviceFunction::SetWorkStateBinding(const DdiBinding& binding)
{
    m_workStateBinding = binding;
    // A fixed practice sets the function's form from the start.
    if (binding.IsValid())
        SetProductForm(MapWorkState(binding.value));
}

void ISO_DeviceFunction::SubscribeWorkState(ISO_DeviceDataUpdateHandler& handler)
{
    if (m_workStateBinding.IsValid())
        handler.SubscribeSlow(m_workStateBinding.elementNumber, m_workStateBinding.ddi,
                              m_workStateBinding.timeIntervalAvailable != 0,
                              m_workStateBinding.onChangeAvailable != 0, BINDING_FUNCTION_WORK_STATE, this);
}

void ISO_DeviceFunction::SendEnable(ISO_DeviceDataUpdateHandler& handler) const
{
    handler.SendValue(m_commandBinding.elementNumber, m_commandBinding.ddi, 1);
}

void ISO_DeviceFunction::AddMeter(ISO_DeviceMeter* meter)
{
    if (AppendOnceById(m_meters, meter, &ISO_DeviceMeter::GetMeterId))
        AddToList(kMeterIdList, meter->GetMeterId());
}

void ISO_DeviceFunction::AddSection(ISO_DeviceSection* section)
{
    if (AppendOnceById(m_sections, section, &ISO_DeviceSection::GetSectionId))
        AddToList(kSectionIdList, section->GetSectionId());
}

void ISO_DeviceFunction::RebuildSectionIds()
{
    // The ids follow the order of m_sections, which GetSections lets callers sort, so the list is
    // refilled from the start.
    ClearList(kSectionIdList);
    for (const ISO_DeviceSection* section : m_sections)
        AddToList(kSectionIdList, section->GetSectionId());
}

bool ISO_DeviceFunction::OnWorkStateValue(std::uint32_t value)
{
    if (value == m_workStateBinding.value)
        return false;
    m_workStateBinding.value = value;
    SetWorkState(MapWorkState(value));
    // Readiness is asked only once the meters have the new form, since SetProductForm may swap
    // their representation for one that fits. Value 2 gives form 1, for example; a meter with a
    // liquid rate is then not ready, and the form returns to 0.
    if (!ChildrenReady())
        SetWorkState(PRODUCT_FORM_NONE);
    return true;
}

void ISO_DeviceFunction::SetWorkState(std::int32_t state)
{
    if (state == GetProductForm())
        return;
    SetProductForm(state);
    for (ISO_DeviceMeter* meter : m_meters)
        meter->SetProductForm(state);
}

bool ISO_DeviceFunction::ChildrenReady() const
{
    // Sections alone make a function ready; having neither sections nor meters does not.
    bool ready = !m_meters.empty() || !m_sections.empty();
    for (const ISO_DeviceMeter* meter : m_meters)
        ready = ready && meter->IsReady();
    return ready;
}

void ISO_DeviceFunction::UpdateAllActive(std::uint16_t manufacturerCode)
{
    m_allActive = 0;
    if (manufacturerCode != OwnManufacturerCode || GetProductForm() == PRODUCT_FORM_NONE ||
        m_sections.empty())
        return;
    m_allActive = 1;
    // Groups as (m_allActive && active) ? 1 : 0, so one meter with a disabled element clears the
    // flag.
    for (const ISO_DeviceMeter* meter : m_meters)
        m_allActive = m_allActive && meter->AllElementsActive() ? 1 : 0;
}
