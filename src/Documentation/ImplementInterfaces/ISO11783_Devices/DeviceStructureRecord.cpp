#include "ISO11783_Devices/DeviceStructureRecord.hpp"

#include "ImplementModel/ImplementModel.hpp"
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"
#include "TaskController/TCE_DeviceDescriptionObjects.hpp"

#include <cstddef>

void FillBinding(DdiBinding& binding, const DdiSourceInfo& info, bool acceptFixed)
{
    const bool valid = acceptFixed || info.fixed == 0;
    binding.valid = valid ? 1 : 0;
    binding.settable = valid && info.settable != 0 ? 1 : 0;
    binding.onChangeAvailable = valid && info.onChangeAvailable != 0 ? 1 : 0;
    binding.timeIntervalAvailable = valid && info.timeIntervalAvailable != 0 ? 1 : 0;
    binding.fixed = valid && info.fixed != 0 ? 1 : 0;
    binding.value = info.value;
    binding.elementNumber = info.elementNumber;
    binding.ddi = info.ddi;
}

namespace {

// The first offer of a DDI wins: later offers of it leave the binding alone.
bool FillIfFree(DdiBinding& binding, const DdiSourceInfo& info, bool acceptFixed)
{
    if (binding.IsTaken())
        return false;
    FillBinding(binding, info, acceptFixed);
    return true;
}

struct RateGroupDdis {
    std::uint16_t setpoint;
    std::uint16_t actual; // DDI_NONE for the one-binding group
};

constexpr RateGroupDdis kRateGroupDdis[RATE_GROUP_COUNT_OF_GROUPS] = {
    {DDI_SETPOINT_MASS_PER_AREA, DDI_ACTUAL_MASS_PER_AREA},
    {DDI_SETPOINT_VOLUME_PER_AREA, DDI_ACTUAL_VOLUME_PER_AREA},
    {DDI_SETPOINT_COUNT_PER_AREA, DDI_ACTUAL_COUNT_PER_AREA},
    {DDI_RATE_GROUP_112, DDI_NONE},
};

// A rate's work state is the one of the element that carries the rate: a
// work state met first on that element is taken over when the rate arrives.
void AdoptLastWorkState(const DeviceStructureRecord& record, DdiBinding& workState,
                        std::uint16_t elementNumber)
{
    if (!workState.IsTaken() && record.lastWorkState.elementNumber == elementNumber)
        workState = record.lastWorkState;
}

void OnRate(DeviceStructureRecord& record, DeviceRateGroup& group, DdiBinding& slot,
            const DdiSourceInfo& info)
{
    if (!FillIfFree(slot, info, false))
        return;
    AdoptLastWorkState(record, group.workState, info.elementNumber);
    if (group.groupElement == ELEMENT_NONE)
        group.groupElement = info.elementNumber;
}

void OnContentRate(DeviceStructureRecord& record, DdiBinding& slot, const DdiSourceInfo& info)
{
    if (FillIfFree(slot, info, false))
        AdoptLastWorkState(record, record.contentWorkState, info.elementNumber);
}

// A work state met after its rate goes to the rate's group when it is on the
// element of the group's first binding and the group has none yet, or on the
// element of its second binding, whose work state it then is.
void OfferWorkState(DdiBinding& workState, const DdiBinding& first, const DdiBinding* second,
                    const DdiBinding& arrived)
{
    const bool onFirst = !workState.IsTaken() && first.elementNumber == arrived.elementNumber;
    const bool onSecond = second != nullptr && second->elementNumber == arrived.elementNumber;
    if (onFirst || onSecond)
        workState = arrived;
}

void ApplyRateGroupRules(DeviceStructureRecord& record, const DdiSourceInfo& info)
{
    if (info.ddi == DDI_ACTUAL_WORK_STATE) {
        FillBinding(record.lastWorkState, info, false);
        for (std::size_t i = 0; i < RATE_GROUP_COUNT_OF_GROUPS; ++i) {
            DeviceRateGroup& group = record.rateGroups[i];
            OfferWorkState(group.workState, group.setpoint,
                           kRateGroupDdis[i].actual != DDI_NONE ? &group.actual : nullptr,
                           record.lastWorkState);
        }
        OfferWorkState(record.contentWorkState, record.contentMaximumMass, &record.contentActualMass,
                       record.lastWorkState);
        return;
    }
    for (std::size_t i = 0; i < RATE_GROUP_COUNT_OF_GROUPS; ++i) {
        DeviceRateGroup& group = record.rateGroups[i];
        if (info.ddi == kRateGroupDdis[i].setpoint)
            OnRate(record, group, group.setpoint, info);
        else if (info.ddi == kRateGroupDdis[i].actual)
            OnRate(record, group, group.actual, info);
    }
    if (info.ddi == DDI_MAXIMUM_MASS_CONTENT)
        OnContentRate(record, record.contentMaximumMass, info);
    else if (info.ddi == DDI_ACTUAL_MASS_CONTENT)
        OnContentRate(record, record.contentActualMass, info);
}

// A table row: the DDI, where it goes and whether a fixed value counts.
struct SlotRule {
    std::uint16_t ddi;
    DdiBinding DeviceStructureRecord::*binding;
    bool acceptFixed;
};

template <std::size_t N> struct ArraySlotRule {
    std::uint16_t ddi;
    std::size_t index;
    bool acceptFixed;
};

template <typename Array, std::size_t N>
void ApplyArrayRules(Array& slots, const ArraySlotRule<N> (&rules)[N], const DdiSourceInfo& info)
{
    for (const auto& rule : rules) {
        if (rule.ddi == info.ddi)
            FillIfFree(slots[rule.index], info, rule.acceptFixed);
    }
}

constexpr ArraySlotRule<6> kTotals[] = {
    {DDI_TOTAL_MASS, 0, false}, {DDI_TOTAL_VOLUME, 1, false},         {DDI_TOTAL_COUNT, 2, false},
    {DDI_TOTAL_AREA, 3, false}, {DDI_EFFECTIVE_TOTAL_TIME, 4, false}, {DDI_YIELD_TOTAL_COUNT, 5, false},
};

constexpr SlotRule kSectionRules[] = {
    {DDI_ACTUAL_WORKING_WIDTH, &DeviceStructureRecord::sectionActualWidth, true},
    {DDI_MAXIMUM_WORKING_WIDTH, &DeviceStructureRecord::sectionMaximumWidth, true},
    {DDI_DEFAULT_WORKING_WIDTH, &DeviceStructureRecord::sectionDefaultWidth, true},
    {DDI_ACTUAL_WORK_STATE, &DeviceStructureRecord::sectionWorkState, false},
    {DDI_DEVICE_ELEMENT_OFFSET_X, &DeviceStructureRecord::sectionOffsetX, true},
    {DDI_DEVICE_ELEMENT_OFFSET_Y, &DeviceStructureRecord::sectionOffsetY, true},
};

constexpr ArraySlotRule<3> kDeviceGeometry[] = {
    {DDI_ACTUAL_WORKING_WIDTH, 0, true},
    {DDI_MAXIMUM_WORKING_WIDTH, 1, true},
    {DDI_DEFAULT_WORKING_WIDTH, 2, true},
};

constexpr ArraySlotRule<5> kProprietary[] = {
    {DDI_OWN_GROUP_1, 0, true}, {DDI_OWN_GROUP_2, 1, true},           {DDI_OWN_GROUP_3, 2, true},
    {DDI_OWN_GROUP_4, 3, true}, {DDI_PROPRIETARY_GROUP_180, 4, true},
};

// The bin level (178) only counts on the bin element itself.
constexpr ArraySlotRule<5> kBinAnyElement[] = {
    {DDI_BIN_CONTENT_71, 1, false},        {DDI_ACTUAL_VOLUME_CONTENT, 2, false},
    {DDI_MAXIMUM_VOLUME_CONTENT, 3, true}, {DDI_MAXIMUM_MASS_CONTENT, 4, false},
    {DDI_ACTUAL_COUNT_CONTENT, 5, true},
};

constexpr ArraySlotRule<3> kOffsets[] = {
    {DDI_DEVICE_ELEMENT_OFFSET_X, 0, true},
    {DDI_DEVICE_ELEMENT_OFFSET_Y, 1, true},
    {DDI_DEVICE_ELEMENT_OFFSET_Z, 2, true},
};

constexpr ArraySlotRule<4> kConnector[] = {
    {DDI_DEVICE_ELEMENT_OFFSET_X, 0, true},
    {DDI_DEVICE_ELEMENT_OFFSET_Y, 1, true},
    {DDI_DEVICE_ELEMENT_OFFSET_Z, 2, true},
    {DDI_CONNECTOR_TYPE, 3, true},
};

constexpr ArraySlotRule<2> kSingle[] = {
    {DDI_SINGLE_121, 0, false},
    {DDI_OWN_SINGLE, 1, false},
};

bool IsElement(const DdiSourceInfo& info, std::uint32_t type, std::uint16_t elementNumber)
{
    return info.elementType == type && info.elementNumber == elementNumber;
}

void ApplySectionRules(DeviceStructureRecord& record, const DdiSourceInfo& info)
{
    if (!IsElement(info, DEVICE_ELEMENT_SECTION, record.sectionElement))
        return;
    for (const SlotRule& rule : kSectionRules) {
        if (rule.ddi == info.ddi)
            FillIfFree(record.*rule.binding, info, rule.acceptFixed);
    }
}

void ApplyDeviceRules(DeviceStructureRecord& record, const DdiSourceInfo& info)
{
    if (info.elementType != DEVICE_ELEMENT_DEVICE)
        return;
    if (info.ddi == DDI_ACTUAL_WORK_STATE)
        FillIfFree(record.deviceWorkState, info, false);
    else if (info.ddi == DDI_OWN_DEVICE_VALUE)
        FillIfFree(record.deviceValue, info, false);
}

// Condensed work states only mean something below a section element.
void ApplyCondensedWorkStateRules(DeviceStructureRecord& record, const DdiSourceInfo& info)
{
    if (record.sectionElement == ELEMENT_NONE)
        return;
    std::size_t index = record.condensedWorkStates.size();
    if (info.ddi >= DDI_CONDENSED_WORK_STATE_1_16 && info.ddi <= DDI_CONDENSED_WORK_STATE_241_256)
        index = info.ddi - DDI_CONDENSED_WORK_STATE_1_16;
    else if (info.ddi >= DDI_OWN_CONDENSED_WORK_STATE_FIRST && info.ddi <= DDI_OWN_CONDENSED_WORK_STATE_LAST)
        index = info.ddi - DDI_OWN_CONDENSED_WORK_STATE_FIRST;
    if (index < record.condensedWorkStates.size())
        FillIfFree(record.condensedWorkStates[index], info, false);
}

} // namespace

void ApplySlotRules(DeviceStructureRecord& record, const DdiSourceInfo& info)
{
    ApplyRateGroupRules(record, info);
    ApplyArrayRules(record.totals, kTotals, info);
    ApplySectionRules(record, info);
    if (IsElement(info, DEVICE_ELEMENT_DEVICE, record.deviceElement))
        ApplyArrayRules(record.deviceGeometry, kDeviceGeometry, info);
    ApplyDeviceRules(record, info);
    ApplyArrayRules(record.proprietary, kProprietary, info);
    if (info.ddi == DDI_BIN_178 && IsElement(info, DEVICE_ELEMENT_BIN, record.binElement))
        FillIfFree(record.bin[0], info, true);
    ApplyArrayRules(record.bin, kBinAnyElement, info);
    if (IsElement(info, DEVICE_ELEMENT_NAVIGATION_REFERENCE, record.navigationReferenceElement))
        ApplyArrayRules(record.navigationReference, kOffsets, info);
    if (IsElement(info, DEVICE_ELEMENT_CONNECTOR, record.connectorElement))
        ApplyArrayRules(record.connector, kConnector, info);
    if (info.ddi == DDI_ACTUAL_CULTURAL_PRACTICE)
        FillIfFree(record.functionWorkState, info, true);
    ApplyArrayRules(record.single, kSingle, info);
    if (info.ddi == DDI_SECTION_CONTROL_STATE)
        FillIfFree(record.sectionControl, info, false);
    ApplyCondensedWorkStateRules(record, info);
}

void ApplyElementRules(DeviceStructureRecord& record, const TCE_DETObject& element)
{
    const std::uint16_t number = element.GetElementNumber();
    switch (element.GetElementType()) {
    case DEVICE_ELEMENT_DEVICE:
        record.deviceElement = number;
        break;
    case DEVICE_ELEMENT_BIN:
        if (record.binElement == ELEMENT_NONE) {
            record.binElement = number;
            record.binDesignator = element.GetDesignator();
        }
        break;
    case DEVICE_ELEMENT_SECTION:
        if (record.sectionElement == ELEMENT_NONE) {
            std::uint16_t units = 0;
            for (const TCE_DETObject* child : element.GetChildElements()) {
                if (child != nullptr && child->GetElementType() == DEVICE_ELEMENT_UNIT)
                    ++units;
            }
            record.unitCount = units;
            record.sectionElement = number;
        }
        break;
    case DEVICE_ELEMENT_CONNECTOR:
        if (record.connectorElement == ELEMENT_NONE)
            record.connectorElement = number;
        break;
    case DEVICE_ELEMENT_NAVIGATION_REFERENCE:
        if (record.navigationReferenceElement == ELEMENT_NONE)
            record.navigationReferenceElement = number;
        break;
    default:
        break;
    }
}

bool ReadDdiSource(const TCE_DeviceDescriptionObjectBase& object, const TCE_DETObject& element,
                   std::uint16_t manufacturerCode, DdiSourceInfo& info)
{
    info = DdiSourceInfo{};
    info.elementType = element.GetElementType();
    info.elementNumber = element.GetElementNumber();
    info.manufacturerCode = manufacturerCode;
    if (const auto* data = dynamic_cast<const TCE_DPDObject*>(&object)) {
        info.ddi = data->GetDDI();
        info.settable = data->IsSettable();
        info.onChangeAvailable = data->HasOnChangeTrigger();
        info.timeIntervalAvailable = data->HasTimeIntervalTrigger();
        return true;
    }
    if (const auto* property = dynamic_cast<const TCE_DPTObject*>(&object)) {
        info.ddi = property->GetDDI();
        info.value = static_cast<std::uint32_t>(property->GetValue());
        info.fixed = 1;
        return true;
    }
    return false;
}

void ApplySlotRules(DeviceStructureRecord& record, const TCE_DETObject& element,
                    std::uint16_t manufacturerCode)
{
    for (const TCE_DeviceDescriptionObjectBase* object : element.GetChildObjects()) {
        DdiSourceInfo info;
        if (object == nullptr || !ReadDdiSource(*object, element, manufacturerCode, info))
            continue;
        // Another maker's proprietary DDIs mean something else entirely.
        if (info.ddi >= DDI_FIRST_PROPRIETARY && manufacturerCode != OwnManufacturerCode)
            continue;
        ApplySlotRules(record, info);
    }
}

void AnalyseElement(DeviceStructureRecord& record, const TCE_DETObject& element,
                    std::uint16_t manufacturerCode)
{
    ApplyElementRules(record, element);
    ApplySlotRules(record, element, manufacturerCode);
}

std::vector<DeviceStructureRecord> AnalyseDeviceDescription(const TCE_DeviceConfigurationDescription& pool)
{
    std::vector<DeviceStructureRecord> records;
    const std::uint16_t manufacturerCode = pool.GetManufacturerCode();
    const std::vector<TCE_DETObject*>& elements = pool.GetElementList();
    for (const TCE_DETObject* leaf : elements) {
        if (leaf == nullptr || !leaf->GetChildElements().empty())
            continue;
        DeviceStructureRecord record;
        // A checked pool's chains end at the device element; the bound keeps
        // a broken one from walking for ever.
        const TCE_DETObject* element = leaf;
        for (std::size_t steps = 0; element != nullptr && steps < elements.size(); ++steps) {
            record.branch.push_back(BranchElement{element->GetElementNumber(), element->GetElementType()});
            AnalyseElement(record, *element, manufacturerCode);
            if (element->GetElementType() == DEVICE_ELEMENT_DEVICE)
                break;
            element = dynamic_cast<const TCE_DETObject*>(element->GetParentObject());
        }
        if (record.deviceElement != ELEMENT_NONE)
            records.push_back(std::move(record));
    }
    return records;
}
