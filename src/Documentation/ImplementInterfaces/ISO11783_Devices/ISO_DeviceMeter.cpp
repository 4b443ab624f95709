/*
 * Models one rate channel: it creates its rate elements on demand, adapts their representation to
 * the product form and turns a section command into messages for the working set. A command goes
 * either to each section directly or, when the meter has condensed groups, into the sections'
 * commanded states first and out through the groups afterwards. The function sets the form through
 * SetProductForm and then asks MatchesProductForm, by way of IsReady, whether the rate fits it.
 * Sections and groups are only pointed to, while the elements belong to the meter's slots.
 */
#include "ISO11783_Devices/ISO_DeviceMeter.hpp"

#include "ISO11783_Devices/ISO_DeviceCondensedWorkState.hpp"
#include "ISO11783_Devices/ISO_DeviceDataUpdateHandler.hpp"
#include "ISO11783_Devices/ISO_DeviceLinks.hpp"
#include "ISO11783_Devices/ISO_DeviceMeterElement.hpp"
#include "ISO11783_Devices/ISO_DeviceSection.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/Assert.hpp"

#include <algorithm>
#include <new>

namespace {
constexpr const char* kSource = "Documentation\\ImplementInterfaces\\ISO_DeviceMeter";
} // namespace

ISO_DeviceMeter::ISO_DeviceMeter(std::int32_t number, std::int32_t kind, std::int32_t busType,
                                 std::int32_t representation, const std::string& unitDomainId,
                                 std::int32_t lastValue)
    : ImplementMeter(number, kind, busType, representation, unitDomainId, lastValue)
{
}

ISO_DeviceMeter::~ISO_DeviceMeter()
{
    // Drops the pointers only; the sections and groups themselves are not deleted here.
    m_sections.clear();
    m_condensedWorkStates.clear();
}

ISO_DeviceMeterElement* ISO_DeviceMeter::GetElement(std::unique_ptr<ImplementElement>& slot, double maximum,
                                                    double resolution)
{
    // The maximum and resolution count only when the element is created; a later call with other
    // numbers returns the existing element unchanged.
    if (slot == nullptr)
        slot.reset(new (std::nothrow) ISO_DeviceMeterElement(maximum, resolution));
    // The cast gives null both for a failed allocation and for an element of another class, which
    // stays in its slot, so callers have to check the result.
    auto* element = dynamic_cast<ISO_DeviceMeterElement*>(slot.get());
    if (element == nullptr)
        AssertionFailed("pISODeviceMeterElement != NULL", kSource, __LINE__);
    return element;
}

ISO_DeviceMeterElement* ISO_DeviceMeter::GetTargetElement(double maximum, double resolution)
{
    return GetElement(TargetElement, maximum, resolution);
}

ISO_DeviceMeterElement* ISO_DeviceMeter::GetMeasuredElement(double maximum, double resolution)
{
    return GetElement(MeasuredElement, maximum, resolution);
}

ISO_DeviceMeterElement* ISO_DeviceMeter::GetControlElement(double maximum, double resolution)
{
    return GetElement(ControlElement, maximum, resolution);
}

ISO_DeviceMeterElement* ISO_DeviceMeter::GetPresentationElement(double maximum, double resolution)
{
    return GetElement(PresentationElement, maximum, resolution);
}

void ISO_DeviceMeter::SetSectionStates(const std::uint8_t* command, ISO_DeviceDataUpdateHandler& handler)
{
    if (command == nullptr)
        return;
    // A count beyond this meter's sections, or beyond what the body holds,
    // names sections that are not there: only the meter's own are set.
    const std::size_t count = std::min({static_cast<std::size_t>(command[kCommandCountOffset]),
                                        m_sections.size(), kCommandBodySize - kCommandStatesOffset});
    // State byte i belongs to m_sections[i], so the order of that list decides which section a
    // byte switches. The body has room for 76 - 10 = 66 states: a count of 16 on a meter with 12
    // sections sets 12.
    const std::uint8_t* states = command + kCommandStatesOffset;
    if (m_condensedWorkStates.empty()) {
        for (std::size_t i = 0; i < count; ++i)
            m_sections[i]->SendWorkState(handler, states[i]);
        return;
    }
    // All states are stored before the first group sends, because SendCommanded gets only the
    // handler and no states. Sections past the count keep their earlier commanded state.
    for (std::size_t i = 0; i < count; ++i)
        m_sections[i]->SetCommandedState(states[i] != 0);
    for (const ISO_DeviceCondensedWorkState* group : m_condensedWorkStates)
        group->SendCommanded(handler);
}

bool ISO_DeviceMeter::CanControlSections() const
{
    // With groups present the sections' own bindings are not asked, matching the path
    // SetSectionStates takes.
    if (!m_condensedWorkStates.empty())
        return std::all_of(
            m_condensedWorkStates.begin(), m_condensedWorkStates.end(),
            [](const ISO_DeviceCondensedWorkState* g) { return g->GetBinding().settable != 0; });
    // std::all_of is true for an empty range, so without this test a meter with no sections would
    // count as controllable.
    if (m_sections.empty())
        return false;
    return std::all_of(m_sections.begin(), m_sections.end(),
                       [](const ISO_DeviceSection* s) { return s->IsCommandable(); });
}

bool ISO_DeviceMeter::MatchesProductForm() const
{
    switch (Kind) {
    case PRODUCT_FORM_SEEDING:
        return Representation == ISO_REP_SEED_RATE || Representation == ISO_REP_GRANULAR_RATE;
    case PRODUCT_FORM_APPLICATION:
        return Representation == ISO_REP_CONTROL_LIQUID_RATE || Representation == ISO_REP_CONTROL_MASS_RATE;
    default:
        return true;
    }
}

void ISO_DeviceMeter::SetProductForm(std::int32_t form)
{
    // The kind changes even when the representation stays. Only mass (46) and granular (56) rates
    // are exchanged: a liquid rate under seeding remains 50, and MatchesProductForm then returns
    // false.
    Kind = form;
    std::int32_t representation = Representation;
    if (form == PRODUCT_FORM_SEEDING && representation == ISO_REP_CONTROL_MASS_RATE)
        representation = ISO_REP_GRANULAR_RATE;
    else if (form == PRODUCT_FORM_APPLICATION && representation == ISO_REP_GRANULAR_RATE)
        representation = ISO_REP_CONTROL_MASS_RATE;
    if (representation == Representation)
        return;
    Representation = representation;
    // The amounts stay as they are, only shown the way the new form shows them.
    for (const auto* slot :
         {&ControlElement, &TargetElement, &MeasuredElement, &PresentationElement, &MeteredElement}) {
        ImplementElement* element = slot->get();
        if (element == nullptr || !element->Value.IsValid())
            continue;
        // Unit and amount are read before SetValueWithUnit overwrites the value they come from.
        UnitOfMeasure* unit = element->Value.GetSourceUnitOfMeasure();
        const double amount = element->Value.GetSourceValue();
        element->Value.SetValueWithUnit(static_cast<std::uint32_t>(representation), unit, amount);
    }
}

bool ISO_DeviceMeter::AllElementsActive() const
{
    for (const auto* slot :
         {&TargetElement, &MeasuredElement, &MeteredElement, &ControlElement, &PresentationElement}) {
        // An empty slot does not count against the meter, so one without elements is active.
        if (*slot != nullptr && !(*slot)->IsEnabled())
            return false;
    }
    return true;
}

void ISO_DeviceMeter::SetWorkState(std::int32_t value)
{
    // Only 1 means on; 0 and every other value switch the meter state off. Kind is left alone.
    MeterState.SetValue(IMPLEMENT_DT_METER_STATE,
                        value == 1 ? IMPLEMENT_MEMBER_METER_ON : IMPLEMENT_MEMBER_METER_OFF);
}

void ISO_DeviceMeter::AddSection(ISO_DeviceSection* section)
{
    AppendOnceById(m_sections, section, &ISO_DeviceSection::GetSectionId);
}

void ISO_DeviceMeter::AddCondensedWorkState(ISO_DeviceCondensedWorkState* group)
{
    AppendOnceById(m_condensedWorkStates, group, &ISO_DeviceCondensedWorkState::GetKey);
}
