/*
 * Holds a section's geometry twice, as raw millimetres in its bindings and as numbers in the
 * implement model, and links its work state to the working set. The Init methods store the
 * bindings and have to run before Subscribe, which reads them to register the section with the
 * handler. Later values enter through the Update methods, which compare with the binding and
 * report whether anything changed. The setters write both copies, so the comparison stays true to
 * the model.
 */
#include "ISO11783_Devices/ISO_DeviceSection.hpp"

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "ISO11783_Devices/ISO_DeviceDataUpdateHandler.hpp"
#include "ISO11783_Devices/ISO_DeviceLinks.hpp"
#include "ISO11783_Devices/ISO_DeviceMeter.hpp"
#include "RepresentationSystem/Representation.hpp"

namespace {

// The number keeps its representation; the value is in mm.
void SetMillimetres(VariableNumber& number, std::uint32_t defaultTag, std::int32_t mm)
{
    const Representation* representation = number.GetRepresentation();
    // The default tag is used only while the number has no representation yet.
    const std::uint32_t tag = representation != nullptr ? representation->GetDomainTag() : defaultTag;
    number.SetValueWithUnitId(tag, "mm", static_cast<double>(mm));
}

std::int32_t Millimetres(const DdiBinding& binding)
{
    // The binding holds signed millimetres in an unsigned field: an offset of -1500 is stored as
    // 4294965796 and comes back here as -1500.
    return static_cast<std::int32_t>(binding.value);
}

} // namespace

ISO_DeviceSection::~ISO_DeviceSection()
{
    m_meters.clear();
}

void ISO_DeviceSection::InitWidth(const DdiBinding& binding)
{
    // The whole binding is kept, since Subscribe needs its element, DDI and trigger flags as well
    // as the value.
    m_width = binding;
    SetWidth(Millimetres(binding));
}

void ISO_DeviceSection::InitLateralOffset(const DdiBinding& binding)
{
    m_lateralOffset = binding;
    SetLateralOffset(Millimetres(binding));
}

void ISO_DeviceSection::InitInlineOffset(const DdiBinding& binding)
{
    m_inlineOffset = binding;
    SetInlineOffset(Millimetres(binding));
}

void ISO_DeviceSection::InitWorkState(const DdiBinding& binding, bool inherited)
{
    m_workState = binding;
    // Inheritance only blocks commands, through IsCommandable; Subscribe still listens to an
    // inherited state.
    m_inheritedWorkState = inherited;
}

void ISO_DeviceSection::SetWidth(std::int32_t mm)
{
    m_width.value = static_cast<std::uint32_t>(mm);
    SetMillimetres(Width, FDSR_REP_WORKING_WIDTH, mm);
}

void ISO_DeviceSection::SetLateralOffset(std::int32_t mm)
{
    m_lateralOffset.value = static_cast<std::uint32_t>(mm);
    SetMillimetres(Offsets.LateralOffset, FDSR_REP_LATERAL_OFFSET, mm);
}

void ISO_DeviceSection::SetInlineOffset(std::int32_t mm)
{
    m_inlineOffset.value = static_cast<std::uint32_t>(mm);
    SetMillimetres(Offsets.InlineOffset, FDSR_REP_INLINE_OFFSET, mm);
}

bool ISO_DeviceSection::UpdateWidth(std::int32_t mm)
{
    // With 3000 stored, another 3000 returns false and writes nothing, while 3050 is stored and
    // returns true.
    if (Millimetres(m_width) == mm)
        return false;
    SetWidth(mm);
    return true;
}

bool ISO_DeviceSection::UpdateLateralOffset(std::int32_t mm)
{
    // Compared as signed numbers, so offsets on either side of zero work alike.
    if (Millimetres(m_lateralOffset) == mm)
        return false;
    SetLateralOffset(mm);
    return true;
}

bool ISO_DeviceSection::UpdateInlineOffset(std::int32_t mm)
{
    if (Millimetres(m_inlineOffset) == mm)
        return false;
    SetInlineOffset(mm);
    return true;
}

void ISO_DeviceSection::Subscribe(ISO_DeviceDataUpdateHandler& handler)
{
    // A fixed value never changes, so only live ones are asked for.
    const struct {
        const DdiBinding& binding;
        BindingKind kind;
    } geometry[] = {{m_width, BINDING_SECTION_WIDTH},
                    {m_lateralOffset, BINDING_SECTION_LATERAL_OFFSET},
                    {m_inlineOffset, BINDING_SECTION_INLINE_OFFSET}};
    // All three register the same target, and the kind tells their values apart on arrival. The
    // handler's entries hold a plain pointer, so the section must outlive their use.
    for (const auto& g : geometry) {
        if (g.binding.IsValid() && !g.binding.IsFixed())
            handler.SubscribeSlow(g.binding.elementNumber, g.binding.ddi,
                                  g.binding.timeIntervalAvailable != 0, g.binding.onChangeAvailable != 0,
                                  g.kind, this);
    }
    // A section in a condensed group hears its state through the group.
    if (m_workState.IsValid() && !m_assigned)
        handler.SubscribeFast(m_workState.elementNumber, m_workState.ddi,
                              m_workState.timeIntervalAvailable != 0, BINDING_SECTION_WORK_STATE, this);
}

void ISO_DeviceSection::SendWorkState(ISO_DeviceDataUpdateHandler& handler, std::int32_t state)
{
    // Any state other than 0 goes out as 1, so a command byte of 3 still means on.
    handler.SendValue(m_workState.elementNumber, m_workState.ddi, state != 0 ? 1 : 0);
}

void ISO_DeviceSection::AddMeter(ISO_DeviceMeter* meter)
{
    AppendOnceById(m_meters, meter, &ISO_DeviceMeter::GetMeterId);
}

bool ISO_DeviceSection::IsCommandable() const
{
    // An inherited state is refused even if settable, because the binding is not the section's
    // own.
    return m_workState.IsValid() && m_workState.settable != 0 && !m_inheritedWorkState;
}
