/*
 * Keeps a number together with the unit, label and language it is shown in, and converts it when
 * the global settings change. The SetValue overloads all end in the VariableNumber one, which
 * stores the number, settles the unit in FollowUnitsAndLanguage and passes a UINumericValue to the
 * derived class's Draw. RememberUnitSystem and SetDrawn are left to the derived SetValue, so that
 * it can still see a change of units after the base call.
 */
#include "UISupport/UINumericField.hpp"

#include "OSWrapper/Assert.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UISupport/UIGlobals.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UIStringInputField.hpp"
#include "UISupport/UIUnitLabelPool.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitOfMeasureSystem.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {

constexpr const char* kSource = "ApplicationsCore\\DisplayServices\\UISupport\\UINumericField";

// A field used before the display services set units and language, or with
// a number it cannot show, is a programming error: reported, and the field
// is left as it was.
bool Check(bool condition, const char* expression, int line)
{
    if (!condition)
        AssertionFailed(expression, kSource, line);
    return condition;
}

// A missing manager counts as an unknown system, so SetGlobalUnitOfMeasureSystem ignores names
// until there is one.
bool IsKnownSystem(const std::string& name)
{
    UnitSystemManager* manager = UnitSystemManager::GetManager();
    return manager != nullptr && !name.empty() && manager->FindUnitOfMeasureSystem(name) != nullptr;
}

}  // namespace

UINumericField::UINumericField(std::uint16_t objectId, std::uint16_t unitLabelId, std::int32_t offset)
    : UIAppField(objectId), m_unitLabel(unitLabelId), m_numeric(0, 0.0, offset)
{
}

void UINumericField::SetGlobalUnitOfMeasureSystem(const std::string& name)
{
    if (IsKnownSystem(name))
        UISetGlobalUnitOfMeasureSystem(name);
}

void UINumericField::SetGlobalLanguage(const std::string& code)
{
    if (!code.empty())
        UISetGlobalLanguage(code);
}

std::string UINumericField::GetGlobalLanguage() { return UIGetGlobalLanguage(); }

bool UINumericField::UnitsChanged() const { return UIGetGlobalUnitOfMeasureSystem() != m_unitSystem; }
// The system the last value was converted for, not the global read again:
// the display services task may have moved the global on since, and the
// field would then take the new system as shown and never convert to it.
void UINumericField::RememberUnitSystem() { m_unitSystem = m_followedSystem; }
bool UINumericField::LanguageChanged() const { return UIGetGlobalLanguage() != m_language; }

void UINumericField::SetValue(const VariableNumber& number)
{
    if (number.GetRepresentation() != m_value.GetRepresentation()) {
        // Another kind of number: every attribute and limit goes again.
        m_value.Reset();
        // An empty remembered system differs from any known one, so the unit is looked up again
        // below, and clearing m_drawn makes Draw send each attribute.
        m_unitSystem.clear();
        m_drawn = false;
    }
    // Stored before the checks, so a number that cannot be shown yet is still there for a later
    // redraw.
    m_value = number;
    m_following = FollowUnitsAndLanguage();
    if (!m_following)
        return;
    // Read only after FollowUnitsAndLanguage has set the target unit, so that decimals and value
    // belong to the unit shown.
    const auto decimals = static_cast<std::uint8_t>(m_value.GetDecimals());
    Draw(UINumericValue(decimals, m_value.GetValue(), m_numeric.GetOffset()));
}

bool UINumericField::FollowUnitsAndLanguage()
{
    if (!Check(m_value.IsValid(), "Value.IsValid()", __LINE__))
        return false;
    const std::string language = UIGetGlobalLanguage();
    const std::string system = UIGetGlobalUnitOfMeasureSystem();
    if (!Check(!language.empty(), "false == GlobalLanguage.empty()", __LINE__) ||
        !Check(IsKnownSystem(system), "NULL != GlobalUnitofMeasureSystem", __LINE__))
        return false;
    m_followedSystem = system;
    const bool languageChanged = language != m_language;
    const bool unitsChanged = system != m_unitSystem;
    // The unit depends on the system alone; after a change of language only, m_displayedUnit from
    // the earlier lookup stays in use.
    if (unitsChanged)
        if (VariableRepresentation* representation = m_value.GetVariableRepresentation())
            m_displayedUnit = representation->GetUnitOfMeasureForSystem(system);
    if (!Check(m_displayedUnit != nullptr, "NULL != DisplayedUnitofMeasure", __LINE__))
        return false;
    m_value.SetTargetUnitOfMeasure(m_displayedUnit);
    if (languageChanged)
        UIStringInputField::SendInvalidCharacters();
    if (!languageChanged && !unitsChanged)
        return true;
    // The language is remembered here, the unit system is not: the derived SetValue still needs
    // UnitsChanged to be true after this returns, for example to send new limits.
    m_language = language;
    UIManager::ChangeOutputStringVariableReference(
        UIManager::OutputString{m_unitLabel},
        UIManager::StringVariable{UIUnitLabelPool::GetLabelObjectId(m_displayedUnit->GetLabel())});
    return true;
}

void UINumericField::SetValue(std::uint32_t domainTag, const BaseNumber& number)
{
    VariableNumber value;
    value.SetValueFromBaseNumber(domainTag, &number);
    SetValue(value);
}

void UINumericField::SetValue(std::uint32_t domainTag, const std::string& unitId, double value)
{
    VariableNumber number;
    number.SetValueWithUnitId(domainTag, unitId, value);
    SetValue(number);
}

bool UINumericField::GetValue(VariableNumber& number)
{
    // Setting the value again converts it if the unit system has changed since; a field not drawn
    // yet gives its number as stored.
    if (m_drawn) {
        const VariableNumber current = m_value;
        SetValue(current);
    }
    number = m_value;
    return m_value.IsValid();
}

bool UINumericField::GetBaseNumber(BaseNumber& number)
{
    VariableNumber value;
    if (!GetValue(value))
        return false;
    number = value.GetBaseNumber();
    return true;
}

bool UINumericField::GetValueInUnit(const std::string& unitId, double& value)
{
    VariableNumber number;
    // A result of 0 from GetValueInUnit counts as success.
    return GetValue(number) && number.GetValueInUnit(&value, unitId) == 0;
}

std::uint32_t UINumericField::GetDomainTag() const
{
    const Representation* representation = m_value.GetRepresentation();
    // 0 when the number has no representation.
    return representation != nullptr ? representation->GetDomainTag() : 0;
}
