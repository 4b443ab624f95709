#pragma once

#include <cstdint>
#include <string>

#include "RepresentationSystem/BaseNumber.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UISupport/UIAppField.hpp"
#include "UISupport/UINumericValue.hpp"

class UnitOfMeasure;

// A number with a unit shown in the unit the operator's unit system gives
// its representation, with the unit's label in an output string of its
// own. A change of unit system or language is noticed at the next value or
// Refresh, which converts the number and points the label anew.
class UINumericField : public UIAppField {
public:
    UINumericField(std::uint16_t objectId, std::uint16_t unitLabelId, std::int32_t offset);
    ~UINumericField() override = default;

    virtual void SetValue(const VariableNumber& number);
    virtual void SetValue(std::uint32_t domainTag, const BaseNumber& number);
    virtual void SetValue(std::uint32_t domainTag, const std::string& unitId, double value);
    virtual void Draw(const UINumericValue& value) = 0;
    virtual void Refresh() = 0;

    // Each draws a pending change of units or language first.
    bool GetValue(VariableNumber& number);
    bool GetBaseNumber(BaseNumber& number);
    bool GetValueInUnit(const std::string& unitId, double& value);
    std::uint32_t GetDomainTag() const;

    UnitOfMeasure* GetDisplayedUnitOfMeasure() const { return m_displayedUnit; }
    void SetDisplayedUnitOfMeasure(UnitOfMeasure* unit) { m_displayedUnit = unit; }
    const UINumericValue& GetNumericValue() const { return m_numeric; }
    void SetNumericValue(const UINumericValue& value) { m_numeric = value; }
    bool IsDrawn() const { return m_drawn; }
    void SetDrawn(bool drawn) { m_drawn = drawn; }
    std::uint16_t GetUnitLabelObjectId() const { return m_unitLabel; }

    bool UnitsChanged() const;
    void RememberUnitSystem();
    bool LanguageChanged() const;
    // Whether the last value could be shown in a unit: until then no unit
    // system counts as shown.
    bool IsFollowingUnits() const { return m_following; }

    // Written by the display services task, then page event 'x' follows.
    // An empty or unknown system name and an empty code are ignored.
    static void SetGlobalUnitOfMeasureSystem(const std::string& name);
    static void SetGlobalLanguage(const std::string& code);
    static std::string GetGlobalLanguage();

protected:
    const VariableNumber& Value() const { return m_value; }
    UINumericValue& LastSent() { return m_numeric; }

private:
    // False when the field cannot be drawn (a programming error, reported).
    bool FollowUnitsAndLanguage();

    std::uint16_t m_unitLabel;
    std::string m_unitSystem;
    // Read once per value: the unit, the label and the remembered system
    // all come from this one reading.
    std::string m_followedSystem;
    std::string m_language;
    UnitOfMeasure* m_displayedUnit = nullptr;
    bool m_following = false;
    UINumericValue m_numeric;
    VariableNumber m_value;
    bool m_drawn = false;
};
