/*
 * Keeps a measured value together with the kind of quantity it is and the preference it is
 * displayed with. Setting a value by tag, id or pointer first settles m_representation and then
 * meets in SetValueInUnit, which checks the unit, stores the value and has a preference chosen.
 * That order matters, because the checks and lookups after it read m_representation. Reading goes
 * to m_number, which holds the value in its source unit and its target, or display, unit.
 * Arithmetic works on BaseNumber copies and hands the outcome to the result's SetValue, so a
 * VariableNumber result passes the same checks.
 */
#include "RepresentationSystem/VariableNumber.hpp"

#include "NRVUtilities/ScopedRoundToNearest.hpp"
#include "OSWrapper/Assert.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "RepresentationSystem/UnitOfMeasurePreference.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitOfMeasureSystem.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include <cstdio>

namespace {

constexpr const char* kSource = "RepresentationSystem\\VariableNumber";

} // namespace

VariableNumber::VariableNumber() : m_representation(nullptr), m_preference(nullptr), m_valid(false)
{
}

VariableNumber::VariableNumber(const VariableNumber& other)
    : IVariableNumber(), m_representation(other.m_representation), m_preference(other.m_preference),
      m_number(other.m_number), m_valid(other.m_valid)
{
}

VariableNumber& VariableNumber::operator=(const VariableNumber& other)
{
    if (this != &other) {
        m_representation = other.m_representation;
        m_preference = other.m_preference;
        m_number = other.m_number;
        m_valid = other.m_valid;
    }
    return *this;
}

VariableNumber::~VariableNumber() = default;

void VariableNumber::Reset()
{
    m_representation = nullptr;
    m_preference = nullptr;
    m_number.Reset();
    m_valid = false;
}

void VariableNumber::LookUpByTag(std::uint32_t domainTag)
{
    // A number set again and again with the same tag keeps its representation and skips the
    // catalogue search.
    if (m_representation != nullptr && m_representation->GetDomainTag() == domainTag)
        return;
    RepresentationManager* manager = RepresentationManager::GetManager();
    // A search that yields nothing, or another kind of representation, leaves nullptr here instead
    // of the former representation, so the SetValueInUnit call that follows refuses the value.
    m_representation = manager != nullptr
                           ? dynamic_cast<VariableRepresentation*>(manager->FindRepresentation(domainTag))
                           : nullptr;
}

// Works like LookUpByTag with the id as the key: a match with the current representation ends
// early, and a failed search clears it.
void VariableNumber::LookUpById(const std::string& representationId)
{
    if (m_representation != nullptr && m_representation->GetDomainId() == representationId)
        return;
    RepresentationManager* manager = RepresentationManager::GetManager();
    m_representation =
        manager != nullptr
            ? dynamic_cast<VariableRepresentation*>(manager->FindRepresentationById(representationId))
            : nullptr;
}

// Units are found in the unit catalogue the representation was loaded with.
UnitSystemManager* VariableNumber::Units() const
{
    if (m_representation != nullptr && m_representation->GetManager() != nullptr)
        return m_representation->GetManager()->GetUnitSystemManager();
    return UnitSystemManager::GetManager();
}

StatusCode VariableNumber::SetValueInUnit(UnitOfMeasure* unit, double value)
{
    // Keeps a value from being stored as the wrong kind of quantity: a unit of time given to a
    // length representation is refused before m_number changes. Types are compared by pointer, so
    // both sides must refer to the same UnitType object.
    if (unit == nullptr || m_representation == nullptr ||
        unit->GetUnitType() != m_representation->GetUnitType())
        return SC_PARAMETER_ERROR;
    StatusCode status = m_number.SetValue(value, unit);
    if (status != SC_SUCCESS)
        return status;
    // Runs after the value is stored, because the choice of display unit starts from the units
    // m_number now holds. m_valid turns true only when both steps succeed.
    status = UpdateDisplayUnit();
    if (status == SC_SUCCESS)
        m_valid = true;
    return status;
}

// Starts from the unit the number is already displayed in, or from the source unit when there is
// none. The preference found may have another unit, and that one becomes the display unit: 250 set
// in cm, under a representation whose single preference is a default in m, reads as 2.5.
StatusCode VariableNumber::UpdateDisplayUnit()
{
    UnitOfMeasure* unit = m_number.GetTargetUnitOfMeasure();
    if (unit == nullptr)
        unit = m_number.GetSourceUnitOfMeasure();
    if (!ChooseUnitOfMeasurePreference(unit))
        return SC_PARAMETER_ERROR;
    return m_number.SetTargetUnitOfMeasure(m_preference->GetUnitOfMeasure());
}

StatusCode VariableNumber::SetValue(Representation* representation, const BaseNumber* number)
{
    // The cast gives nullptr for a null pointer as well as for another kind of representation, and
    // SetValueInUnit answers both with SC_PARAMETER_ERROR.
    m_representation = dynamic_cast<VariableRepresentation*>(representation);
    if (number == nullptr)
        return SC_PARAMETER_ERROR;
    // Only the source value and source unit are taken over; the display unit of the given number
    // has no influence.
    return SetValueInUnit(number->GetSourceUnitOfMeasure(), number->GetSourceValue());
}

StatusCode VariableNumber::SetValueWithUnit(std::uint32_t domainTag, UnitOfMeasure* unit, double value)
{
    LookUpByTag(domainTag);
    return SetValueInUnit(unit, value);
}

StatusCode VariableNumber::SetValueFromBaseNumber(std::uint32_t domainTag, const BaseNumber* number)
{
    if (number == nullptr)
        return SC_PARAMETER_ERROR;
    LookUpByTag(domainTag);
    return SetValueInUnit(number->GetSourceUnitOfMeasure(), number->GetSourceValue());
}

StatusCode VariableNumber::SetValueWithUnitId(std::uint32_t domainTag, const std::string& unitId,
                                              double value)
{
    // Must come before Units(), which takes the unit catalogue from the representation found here.
    LookUpByTag(domainTag);
    if (m_representation == nullptr)
        return SC_PARAMETER_ERROR;
    UnitSystemManager* units = Units();
    // A missing catalogue or unit becomes nullptr, which SetValueInUnit turns into
    // SC_PARAMETER_ERROR.
    return SetValueInUnit(units != nullptr ? units->FindUnitOfMeasure(unitId) : nullptr, value);
}

// Stores the value as SetValueWithUnitId does, then moves the display to the named unit in place
// of the one the preferences gave. The id form of VariableNumberIPCHelper is read back through
// this method.
StatusCode VariableNumber::SetValueWithUnitIds(std::uint32_t domainTag, const std::string& unitId,
                                               double value, const std::string& displayUnitId)
{
    StatusCode status = SetValueWithUnitId(domainTag, unitId, value);
    if (status != SC_SUCCESS)
        return status;
    UnitSystemManager* units = Units();
    UnitOfMeasure* display = units != nullptr ? units->FindUnitOfMeasure(displayUnitId) : nullptr;
    // An unknown id comes from a file or a message, not from a programming
    // error: it is refused without an assertion report.
    status = display != nullptr ? SetTargetUnitOfMeasure(display) : SC_PARAMETER_ERROR;
    // The first step has already marked the number valid, so a refused display unit has to take
    // that back.
    if (status != SC_SUCCESS)
        m_valid = false;
    return status;
}

StatusCode VariableNumber::SetValueWithRepresentationId(const std::string& representationId,
                                                        UnitOfMeasure* unit, double value)
{
    // Refused before the lookup, so the present representation is kept.
    if (representationId.empty())
        return SC_PARAMETER_ERROR;
    LookUpById(representationId);
    return SetValueInUnit(unit, value);
}

StatusCode VariableNumber::SetBaseNumberWithRepresentationId(const std::string& representationId,
                                                             const BaseNumber* number)
{
    if (representationId.empty() || number == nullptr)
        return SC_PARAMETER_ERROR;
    LookUpById(representationId);
    return SetValueInUnit(number->GetSourceUnitOfMeasure(), number->GetSourceValue());
}

// The value is taken in the template's source unit, not its display unit: with a template entered
// in ft and shown in m, 10 means 10 ft and GetValue gives 3.048. Representation, preference and
// validity come with the copy, so no new preference is chosen. An invalid template leaves this
// number as it was.
bool VariableNumber::SetValueLike(double value, const VariableNumber& templateNumber)
{
    if (!templateNumber.m_valid)
        return false;
    *this = templateNumber;
    // SetValue re-converts into the display unit the template had.
    return m_number.SetValue(value, m_number.GetSourceUnitOfMeasure()) == SC_SUCCESS;
}

double VariableNumber::GetValue() const
{
    return m_number.GetTargetValue();
}

double VariableNumber::GetSourceValue() const
{
    return m_number.GetSourceValue();
}

UnitOfMeasure* VariableNumber::GetSourceUnitOfMeasure() const
{
    return m_number.GetSourceUnitOfMeasure();
}

UnitOfMeasure* VariableNumber::GetTargetUnitOfMeasure() const
{
    return m_number.GetTargetUnitOfMeasure();
}

Representation* VariableNumber::GetRepresentation() const
{
    return m_representation;
}

StatusCode VariableNumber::GetValueInUnit(double* outValue, const std::string& unitId) const
{
    // Callers ask empty numbers too and expect a failure status, not a report.
    if (!m_number.IsValid())
        return SC_PARAMETER_ERROR;
    return m_number.GetValueInUnit(outValue, unitId);
}

bool VariableNumber::GetPresentationRange(const UnitOfMeasure* unit, double& minimum, double& maximum) const
{
    if (m_representation == nullptr)
        return false;
    return m_representation->GetPresentationRange(unit, minimum, maximum);
}

// Without a display unit the label is emptied, so text from an earlier call does not remain in it.
void VariableNumber::GetUnitLabel(std::string& label) const
{
    const UnitOfMeasure* unit = m_number.GetTargetUnitOfMeasure();
    label = unit != nullptr ? unit->GetLabel() : std::string();
}

std::int16_t VariableNumber::GetDecimals() const
{
    return m_preference != nullptr ? m_preference->GetDecimals() : 0;
}

std::int16_t VariableNumber::GetDigits() const
{
    return m_preference != nullptr ? m_preference->GetDigits() : 0;
}

bool VariableNumber::UsesThousandSeparators() const
{
    return m_preference != nullptr && m_preference->GetRepresentation() != nullptr &&
           m_preference->UsesThousandSeparators();
}

void VariableNumber::ToString(std::string& text) const
{
    text.clear();
    if (m_preference == nullptr) {
        m_number.ToString(text);
        return;
    }
    const double value = GetValue();
    char buffer[32];
    // Stays alive across both snprintf calls, since the C library may round printed decimals by
    // the current rounding mode.
    ScopedRoundToNearest nearest;
    int length = std::snprintf(buffer, sizeof buffer, "%f", value);
    // snprintf returns the length it needed without the terminator, so 32 or more means the text
    // was cut. 1e25 needs 33 characters with "%f" and is written again as 1.000000e+25; that form
    // fits for any finite double.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        std::snprintf(buffer, sizeof buffer, "%e", value);
    text = buffer;
}

StatusCode VariableNumber::SetUnitOfMeasurePreference(UnitOfMeasureSystem* system, UnitOfMeasure* unit)
{
    if (system == nullptr || unit == nullptr)
        return SC_PARAMETER_ERROR;
    if (m_representation == nullptr)
        return SC_FAIL;
    // A temporary is enough as a key, because SetPreference does not keep the pointer it is given.
    UnitOfMeasurePreference key(m_representation, unit, system);
    return SetPreference(&key);
}

StatusCode VariableNumber::SetTargetUnitOfMeasure(UnitOfMeasure* unit)
{
    // Leaving early also keeps the current preference, which SetPreference may have set and a new
    // choice could replace.
    if (unit != nullptr && m_number.IsValid() && m_number.GetTargetUnitOfMeasure() == unit)
        return SC_SUCCESS;
    // A unit the number cannot be shown in changes nothing: neither the
    // display unit nor the preference.
    UnitOfMeasurePreference* previous = m_preference;
    if (!ChooseUnitOfMeasurePreference(unit))
        return SC_PARAMETER_ERROR;
    BaseNumber shown(m_number);
    // The unit asked for is used even when the chosen preference has another one; digits and
    // decimals then come from that preference. The next SetValueInUnit goes through
    // UpdateDisplayUnit and moves the display to the preference's own unit. The trial runs on a
    // copy, so m_number changes only on success.
    StatusCode status = shown.SetTargetUnitOfMeasure(unit);
    if (status == SC_SUCCESS)
        m_number = shown;
    else
        m_preference = previous;
    return status;
}

StatusCode VariableNumber::SetTargetUnitOfMeasureById(const std::string& unitId)
{
    UnitSystemManager* units = Units();
    UnitOfMeasure* unit = units != nullptr ? units->FindUnitOfMeasure(unitId) : nullptr;
    if (unit == nullptr)
        return SC_PARAMETER_ERROR;
    return SetTargetUnitOfMeasure(unit);
}

// Searches from the closest match to the loosest and leaves m_preference alone when it returns
// false. First comes a default preference with exactly this unit, then an allowed preference for
// it, then the default of one of its systems, and last the representation's first default. The
// last two may have a different unit, so callers decide which unit to display.
bool VariableNumber::ChooseUnitOfMeasurePreference(UnitOfMeasure* unitOfMeasure)
{
    if (unitOfMeasure == nullptr) {
        NRV_ASSERT(NULL != unitOfMeasure, kSource);
        return false;
    }
    if (m_representation == nullptr)
        return false;
    const UnitOfMeasure::SystemMap systems = unitOfMeasure->GetUnitOfMeasureSystems();
    for (const auto& system : systems) {
        UnitOfMeasurePreference* preference = m_representation->GetDefaultPreference(system.first);
        if (preference != nullptr && preference->GetUnitOfMeasure() == unitOfMeasure) {
            m_preference = preference;
            return true;
        }
    }
    // A unit that is allowed without being the default is found here: for ft in a system whose
    // default is m, the first loop finds nothing and this one takes the ft preference with its own
    // decimals.
    for (const auto& system : systems) {
        if (UnitOfMeasurePreference* preference =
                m_representation->GetPreference(unitOfMeasure->GetDomainId(), system.first)) {
            m_preference = preference;
            return true;
        }
    }
    for (const auto& system : systems) {
        if (UnitOfMeasurePreference* preference = m_representation->GetDefaultPreference(system.first)) {
            m_preference = preference;
            return true;
        }
    }
    // Reached when none of the unit's systems has a default here, as with a unit that belongs to
    // no system.
    if (UnitOfMeasurePreference* preference = m_representation->GetFirstDefaultPreference()) {
        m_preference = preference;
        return true;
    }
    return false;
}

// The argument is a search key: m_preference gets the representation's stored object, which
// outlives a key built on the caller's stack. A preference that is neither the default nor allowed
// changes nothing.
StatusCode VariableNumber::SetPreference(const UnitOfMeasurePreference* preference)
{
    if (m_representation == nullptr || preference == nullptr)
        return SC_FAIL;
    UnitOfMeasurePreference* stored = nullptr;
    if (m_representation->IsDefaultPreference(preference)) {
        // The system can be used without a null check, because IsDefaultPreference returns false
        // when there is none.
        stored = m_representation->GetDefaultPreference(preference->GetUnitOfMeasureSystem()->GetDomainId());
    } else if (m_representation->HasPreference(preference)) {
        stored = m_representation->GetPreference(preference);
    } else {
        return SC_PARAMETER_ERROR;
    }
    if (stored == nullptr)
        return SC_PARAMETER_ERROR;
    m_preference = stored;
    return m_number.SetTargetUnitOfMeasure(preference->GetUnitOfMeasure());
}

// Shared by Multiply and Divide, with this number as the first factor or the dividend.
StatusCode VariableNumber::Product(const INumber* secondNumber, Representation* resultRepresentation,
                                   IVariableNumber* result, bool expand, bool divide) const
{
    if (secondNumber == nullptr || resultRepresentation == nullptr || result == nullptr)
        return SC_PARAMETER_ERROR;
    const auto* secondVrNum = dynamic_cast<const VariableNumber*>(secondNumber);
    if (secondVrNum == nullptr) {
        NRV_ASSERT(NULL != secondVrNum, kSource);
        return SC_PARAMETER_ERROR;
    }
    // The outcome is built in locals and stored last, so result may be one of the two operands.
    BaseNumber first(m_number);
    BaseNumber second(secondVrNum->m_number);
    BaseNumber combined;
    StatusCode status =
        divide ? first.Divide(second, &combined, expand) : first.Multiply(second, &combined, expand);
    if (status != SC_SUCCESS)
        return status;
    // A VariableNumber result checks the combined unit against resultRepresentation: a product
    // that carries an area unit is refused for a length representation.
    return result->SetValue(resultRepresentation, &combined);
}

StatusCode VariableNumber::Multiply(const INumber* secondNumber, Representation* resultRepresentation,
                                    IVariableNumber* result, bool expand) const
{
    return Product(secondNumber, resultRepresentation, result, expand, false);
}

StatusCode VariableNumber::Divide(const INumber* secondNumber, Representation* resultRepresentation,
                                  IVariableNumber* result, bool expand) const
{
    return Product(secondNumber, resultRepresentation, result, expand, true);
}

StatusCode VariableNumber::Sum(const INumber* secondNumber, IVariableNumber* result, bool subtract) const
{
    if (secondNumber == nullptr || result == nullptr)
        return SC_PARAMETER_ERROR;
    const auto* secondVrNum = dynamic_cast<const VariableNumber*>(secondNumber);
    if (secondVrNum == nullptr) {
        NRV_ASSERT(NULL != secondVrNum, kSource);
        return SC_PARAMETER_ERROR;
    }
    // Both numbers must share the very same representation object; two different length
    // representations do not add up even with equal units.
    if (m_representation != secondVrNum->m_representation)
        return SC_PARAMETER_ERROR;
    // Summing in a copy keeps this number unchanged and allows result to be this number or the
    // second one.
    BaseNumber sum(m_number);
    StatusCode status = subtract ? sum.Subtract(secondVrNum->m_number) : sum.Add(secondVrNum->m_number);
    if (status != SC_SUCCESS)
        return status;
    return result->SetValue(m_representation, &sum);
}

StatusCode VariableNumber::Add(const INumber* secondNumber, IVariableNumber* result) const
{
    return Sum(secondNumber, result, false);
}

StatusCode VariableNumber::Subtract(const INumber* secondNumber, IVariableNumber* result) const
{
    return Sum(secondNumber, result, true);
}

// Brings the second number to this number's preference first: with a km preference here, 2 km
// against 1500 m compares 2 with 1.5 and gives 1. A null argument or another INumber type is
// reported and gives 0, the same answer as equality.
int VariableNumber::Compare(const INumber* secondNumber) const
{
    if (secondNumber == nullptr) {
        NRV_ASSERT(NULL != secondNumber, kSource);
        return 0;
    }
    const auto* secondVrNum = dynamic_cast<const VariableNumber*>(secondNumber);
    if (secondVrNum == nullptr) {
        NRV_ASSERT(NULL != secondVrNum, kSource);
        return 0;
    }
    // The second number is const and must keep its own display unit, so the preference is applied
    // to a copy.
    VariableNumber copy(*secondVrNum);
    // When this preference does not apply to the second number, the copy keeps
    // its own display unit.
    (void)copy.SetPreference(m_preference);
    // Compared without a tolerance, so values that differ only by conversion rounding count as
    // different.
    const double a = GetValue();
    const double b = copy.GetValue();
    if (a > b)
        return 1;
    if (a < b)
        return -1;
    return 0;
}
