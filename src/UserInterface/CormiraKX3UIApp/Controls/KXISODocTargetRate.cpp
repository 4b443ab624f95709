#include "CormiraKX3UIApp/Controls/KXISODocTargetRate.hpp"

#include <algorithm>

#include "RepresentationSystem/RepresentationManager.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGlobals.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

VariableRepresentation* RepresentationOf(std::uint32_t tag)
{
    RepresentationManager* manager = RepresentationManager::GetManager();
    return manager != nullptr ? dynamic_cast<VariableRepresentation*>(manager->GetRepresentation(tag)) : nullptr;
}

}  // namespace

KXISODocTargetRate::KXISODocTargetRate(UIHandlerRouter* router)
    : m_router(router), m_unitList(*router, kUnitListId, kUnitListOptions), m_value(router)
{
    m_unitListEnabling.AddDisableObject(false, kUnitListId);
    m_unitListEnabling.AddEnableObject(true, kUnitListId);
    m_unitListHandle = m_router->AddHandler(this, &KXISODocTargetRate::OnUnitSelected, kUnitListId, UI_ANY_ID);
}

KXISODocTargetRate::~KXISODocTargetRate() { m_router->RemoveHandler(m_unitListHandle); }

void KXISODocTargetRate::SetRepresentations(const std::vector<std::uint16_t>& tags)
{
    m_representations = tags;
    RebuildUnitList();
    m_listIndex = 0;
    m_representationTag = 0;
    ShowPlain(2, 0.0);
    m_value.SetHasUnit(false);
    SelectListIndex(0);
}

void KXISODocTargetRate::RebuildUnitList()
{
    m_unitList.RemoveItemsFrom(0);
    m_units.clear();
    m_spans.clear();
    const std::string system = UIGetGlobalUnitOfMeasureSystem();
    for (std::uint16_t tag : m_representations) {
        VariableRepresentation* representation = RepresentationOf(tag);
        if (representation == nullptr)
            continue;
        std::vector<UnitOfMeasure*> units;
        representation->GetUnitsForSystem(system, true, units);
        if (units.empty())
            continue;
        m_units.insert(m_units.end(), units.begin(), units.end());
        m_spans.push_back({static_cast<std::uint16_t>(m_units.size()), tag});
    }
    for (const UnitOfMeasure* unit : m_units)
        m_unitList.AddItem(unit->GetLabel());
}

std::uint32_t KXISODocTargetRate::RepresentationOfUnit(std::size_t unitIndex) const
{
    for (const Span& span : m_spans)
        if (span.cumulativeCount > unitIndex)
            return span.tag;
    return 0;
}

int KXISODocTargetRate::DefaultUnitIndex(std::uint32_t tag) const
{
    const VariableRepresentation* representation = RepresentationOf(tag);
    if (representation == nullptr)
        return -1;
    const UnitOfMeasure* unit = representation->GetUnitOfMeasureForSystem(UIGetGlobalUnitOfMeasureSystem());
    std::size_t begin = 0;
    for (const Span& span : m_spans) {
        if (span.tag == tag) {
            // Among its own units: another kind may list the same unit.
            for (std::size_t i = begin; i < span.cumulativeCount; ++i)
                if (m_units[i] == unit)
                    return static_cast<int>(i);
            return -1;
        }
        begin = span.cumulativeCount;
    }
    return -1;
}

void KXISODocTargetRate::ShowInUnit(VariableNumber number, UnitOfMeasure* unit)
{
    // Shown once, in the unit chosen, not first in the kind's default unit.
    number.SetTargetUnitOfMeasure(unit);
    m_value.SetDisplayedUnitOfMeasure(unit);
    m_value.SetValue(number);
}

void KXISODocTargetRate::SelectListIndex(std::uint8_t index)
{
    m_listIndex = index;
    m_unitList.SetSelectedIndex(index);
}

void KXISODocTargetRate::ShowPlain(std::uint8_t decimals, double value)
{
    UINumericValue plain(std::min(decimals, UINumericValue::kMaxDecimals), value, 0);
    m_value.ApplyNumericValue(plain);
}

void KXISODocTargetRate::SetFromRecord(TaskDataDisplayRecord& record)
{
    bool shown = false;
    std::uint8_t index = 0;
    if (!record.label.empty() && !m_units.empty()) {
        const auto found = std::find_if(m_units.begin(), m_units.end(),
                                        [&](const UnitOfMeasure* unit) { return unit->GetLabel() == record.label; });
        if (found != m_units.end()) {
            const auto unitIndex = static_cast<std::size_t>(found - m_units.begin());
            const std::uint32_t tag = RepresentationOfUnit(unitIndex);
            VariableNumber number;
            if (number.SetValueWithUnit(tag, *found, record.value) == 0) {
                m_representationTag = tag;
                index = static_cast<std::uint8_t>(unitIndex + 1);
                ShowInUnit(number, *found);
                m_value.SetHasUnit(true);
                shown = true;
            }
        }
    }
    if (!shown) {
        m_representationTag = 0;
        index = 0;
        ShowPlain(record.decimals, record.value);
        m_value.SetHasUnit(false);
    }
    record.flag = index;
    SelectListIndex(index);
}

void KXISODocTargetRate::SetValue(const VariableNumber& number)
{
    m_value.SetValue(number);
    m_representationTag = m_representations.empty() ? 0 : m_representations.front();
    const int unitIndex = DefaultUnitIndex(m_representationTag);
    // The value shows in the unit the list names.
    if (unitIndex >= 0)
        m_value.SetUnit(m_units[static_cast<std::size_t>(unitIndex)]);
    SelectListIndex(static_cast<std::uint8_t>(std::max(unitIndex, 0) + 1));
}

void KXISODocTargetRate::GetRecord(TaskDataDisplayRecord& record)
{
    record = TaskDataDisplayRecord{};
    record.flag = m_listIndex;
    if (m_listIndex != 0) {
        const VariableNumber number = m_value.GetNumber();
        record.value = number.GetValue();
        number.GetUnitLabel(record.label);
        record.decimals = static_cast<std::uint8_t>(std::max<std::int16_t>(0, number.GetDecimals()));
    } else {
        record.value = m_value.GetPlainValue();
        record.decimals = 2;
        record.label = "-----";
    }
}

void KXISODocTargetRate::OnUnitSelected(UINumberChangeEvent* event)
{
    m_listIndex = event->GetValueAsByte();
    if (m_listIndex == 0) {
        m_representationTag = 0;
        ShowPlain(2, 0.0);
        m_value.SetHasUnit(false);
        return;
    }
    const std::size_t unitIndex = m_listIndex - 1u;
    if (unitIndex >= m_units.size())
        return;
    UnitOfMeasure* unit = m_units[unitIndex];
    const std::uint32_t tag = RepresentationOfUnit(unitIndex);
    if (tag != m_representationTag) {
        // A number typed without a unit carries over; one of another kind
        // does not.
        const double start = m_representationTag == 0 ? m_value.GetPlainValue() : 0.0;
        m_representationTag = tag;
        VariableNumber number;
        if (number.SetValueWithUnit(tag, unit, start) == 0) {
            ShowInUnit(number, unit);
            m_value.SetHasUnit(true);
        }
    }
    m_value.SetUnit(unit);
}

void KXISODocTargetRate::RefreshUnits()
{
    RebuildUnitList();
    if (m_listIndex == 0)
        return;
    const Representation* representation = m_value.GetNumber().GetRepresentation();
    m_representationTag = representation != nullptr ? representation->GetDomainTag() : 0;
    const int unitIndex = DefaultUnitIndex(m_representationTag);
    if (unitIndex < 0) {
        // The kind has no unit in the new system: the rate stays as typed.
        const double value = m_value.GetPlainValue();
        m_representationTag = 0;
        m_value.SetHasUnit(false);
        ShowPlain(m_value.GetNumericValue().GetDecimals(), value);
        SelectListIndex(0);
        return;
    }
    SelectListIndex(static_cast<std::uint8_t>(unitIndex + 1));
    m_value.SetUnit(m_units[static_cast<std::size_t>(unitIndex)]);
}
