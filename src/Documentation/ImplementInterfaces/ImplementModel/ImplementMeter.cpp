/*
 * Builds and holds one meter's elements and sections and answers for its state. The five public
 * creators pass their own slot to Create, which fills a slot once and reports a second request.
 * Meters, like the sections they add, take ids from FDSRGetNextUniqueID. SetSectionsRequested only
 * records a wish; ImplementSection::ProcessDelay turns it into a switch later.
 */
#include "ImplementModel/ImplementMeter.hpp"

#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/Assert.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"

#include <new>

namespace {
constexpr const char* kSource = "Documentation\\ImplementInterfaces\\ImplementMeter";
} // namespace

ImplementMeter::ImplementMeter(std::int32_t number, std::int32_t kind, std::int32_t busType,
                               std::int32_t representation, const std::string& unitDomainId,
                               std::int32_t lastValue)
    : MeterId(FDSRGetNextUniqueID()), MeterNumber(number), Kind(kind), BusType(busType),
      Representation(representation), UnitDomainId(unitDomainId), MapControl(IMPLEMENT_MAP_CONTROL_UNKNOWN),
      LastValue(lastValue)
{
    // Makes IsOn true and GetStateTag 5067 from construction, before any state report. MeterWidth
    // gets no value here and stays unset.
    MeterState.SetValue(IMPLEMENT_DT_METER_STATE, IMPLEMENT_MEMBER_METER_ON);
}

ImplementMeter::~ImplementMeter() = default;

// Returns null only when the allocation fails. For a filled slot the new maximum and resolution
// are ignored, so an element made with 32000 keeps 32000 when asked again with 1.
ImplementElement* ImplementMeter::Create(std::unique_ptr<ImplementElement>& slot, double maximum,
                                         double resolution, const char* existsText, const char* failedText)
{
    if (slot != nullptr) {
        AssertionFailed(existsText, kSource, __LINE__);
        return slot.get();
    }
    // The nothrow form gives null instead of throwing, which leaves the slot empty, so a later
    // call can try again.
    slot.reset(new (std::nothrow) ImplementElement(maximum, resolution));
    if (slot == nullptr)
        AssertionFailed(failedText, kSource, __LINE__);
    return slot.get();
}

ImplementElement* ImplementMeter::CreateTargetElement(double maximum, double resolution)
{
    return Create(TargetElement, maximum, resolution, "TargetElement == NULL", "TargetElement != NULL");
}

ImplementElement* ImplementMeter::CreateMeasuredElement(double maximum, double resolution)
{
    return Create(MeasuredElement, maximum, resolution, "MeasuredElement == NULL", "MeasuredElement != NULL");
}

ImplementElement* ImplementMeter::CreateMeteredElement(double maximum, double resolution)
{
    return Create(MeteredElement, maximum, resolution, "MeteredElement == NULL", "MeteredElement != NULL");
}

ImplementElement* ImplementMeter::CreateControlElement(double maximum, double resolution)
{
    // Must be read before Create, which fills the slot; afterwards a new element and an old one
    // look alike, and a repeated call would disable a control element already enabled.
    const bool existed = ControlElement != nullptr;
    ImplementElement* element =
        Create(ControlElement, maximum, resolution, "ControlElement == NULL", "ControlElement != NULL");
    if (element != nullptr && !existed)
        element->SetEnabled(false);
    return element;
}

ImplementElement* ImplementMeter::CreatePresentationElement(double maximum, double resolution)
{
    return Create(PresentationElement, maximum, resolution, "PresentationElement == NULL",
                  "PresentationElement != NULL");
}

// The section starts with Requested false, even if SetSectionsRequested(true) ran before. The list
// owns it; the returned pointer is for access and must not be deleted.
ImplementSection* ImplementMeter::AddSection()
{
    auto* implementSection = new (std::nothrow) ImplementSection();
    if (implementSection == nullptr) {
        AssertionFailed("implementSection != NULL", kSource, __LINE__);
        return nullptr;
    }
    Sections.emplace_back(implementSection);
    return implementSection;
}

void ImplementMeter::SetSectionsRequested(bool requested)
{
    for (const auto& section : Sections)
        section->Requested = requested;
}

// False for fault and off as well as for an unset state; GetStateTag tells these apart, with 5068
// for a fault and 0 for unset.
bool ImplementMeter::IsOn() const
{
    const EnumerationMember* member = MeterState.GetEnumerationMember();
    return member != nullptr && member->GetDomainTag() == IMPLEMENT_MEMBER_METER_ON;
}

std::uint32_t ImplementMeter::GetStateTag() const
{
    const EnumerationMember* member = MeterState.GetEnumerationMember();
    return member != nullptr ? member->GetDomainTag() : 0;
}
