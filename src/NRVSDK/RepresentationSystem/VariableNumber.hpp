#pragma once

#include "RepresentationSystem/BaseNumber.hpp"
#include "RepresentationSystem/ValueInterfaces.hpp"

#include <cstdint>
#include <string>

class UnitOfMeasurePreference;
class UnitSystemManager;
class VariableRepresentation;

// The value type in which quantities travel: a BaseNumber, the kind of
// quantity it is (a variable representation, found by domain tag) and the
// display choice for it (one of the representation's preferences). The
// representation and preference belong to the representation catalogue,
// which lives until shut-down, so a number is a small value copied freely
// and holds no heap memory. Ranges and digits are reported, not enforced.
class VariableNumber : public IVariableNumber {
public:
    VariableNumber();
    VariableNumber(const VariableNumber& other);
    VariableNumber& operator=(const VariableNumber& other);
    ~VariableNumber() override;

    void Reset();
    // Forgets the value but keeps the representation, preference and units:
    // the number still says what it would measure and in which unit.
    void ClearValue() { m_valid = false; }

    // --- setting a value ---
    StatusCode SetValueInUnit(UnitOfMeasure* unit, double value) override;
    StatusCode SetValue(Representation* representation, const BaseNumber* number) override;
    StatusCode SetValueWithUnit(std::uint32_t domainTag, UnitOfMeasure* unit, double value);
    StatusCode SetValueFromBaseNumber(std::uint32_t domainTag, const BaseNumber* number);
    StatusCode SetValueWithUnitId(std::uint32_t domainTag, const std::string& unitId, double value);
    StatusCode SetValueWithUnitIds(std::uint32_t domainTag, const std::string& unitId, double value,
                                   const std::string& displayUnitId);
    StatusCode SetValueWithRepresentationId(const std::string& representationId, UnitOfMeasure* unit,
                                            double value);
    StatusCode SetBaseNumberWithRepresentationId(const std::string& representationId,
                                                 const BaseNumber* number);
    bool SetValueLike(double value, const VariableNumber& templateNumber);

    // --- reading ---
    double GetValue() const override;
    double GetSourceValue() const;
    UnitOfMeasure* GetSourceUnitOfMeasure() const;
    UnitOfMeasure* GetTargetUnitOfMeasure() const;
    BaseNumber GetBaseNumber() const { return m_number; }
    Representation* GetRepresentation() const override;
    VariableRepresentation* GetVariableRepresentation() const { return m_representation; }
    UnitOfMeasurePreference* GetPreference() const { return m_preference; }
    bool IsValid() const override { return m_valid; }
    StatusCode GetValueInUnit(double* outValue, const std::string& unitId) const;
    bool GetPresentationRange(const UnitOfMeasure* unit, double& minimum, double& maximum) const;
    void GetUnitLabel(std::string& label) const;
    std::int16_t GetDecimals() const override;
    std::int16_t GetDigits() const override;
    bool UsesThousandSeparators() const override;
    // The display value with "%f"; without a preference the number and its
    // unit label as BaseNumber writes them.
    void ToString(std::string& text) const override;

    // --- display unit ---
    StatusCode SetUnitOfMeasurePreference(UnitOfMeasureSystem* system, UnitOfMeasure* unit) override;
    StatusCode SetTargetUnitOfMeasure(UnitOfMeasure* unit);
    StatusCode SetTargetUnitOfMeasureById(const std::string& unitId);
    bool ChooseUnitOfMeasurePreference(UnitOfMeasure* unitOfMeasure);
    StatusCode SetPreference(const UnitOfMeasurePreference* preference);

    // --- arithmetic and comparison ---
    StatusCode Multiply(const INumber* secondNumber, Representation* resultRepresentation,
                        IVariableNumber* result, bool expand) const override;
    StatusCode Divide(const INumber* secondNumber, Representation* resultRepresentation,
                      IVariableNumber* result, bool expand) const override;
    StatusCode Add(const INumber* secondNumber, IVariableNumber* result) const override;
    StatusCode Subtract(const INumber* secondNumber, IVariableNumber* result) const override;
    // 1, -1 or 0, comparing display values after giving the second number
    // this number's preference.
    int Compare(const INumber* secondNumber) const;

private:
    void LookUpByTag(std::uint32_t domainTag);
    void LookUpById(const std::string& representationId);
    UnitSystemManager* Units() const;
    StatusCode UpdateDisplayUnit();
    StatusCode Product(const INumber* secondNumber, Representation* resultRepresentation,
                       IVariableNumber* result, bool expand, bool divide) const;
    StatusCode Sum(const INumber* secondNumber, IVariableNumber* result, bool subtract) const;

    VariableRepresentation* m_representation;
    UnitOfMeasurePreference* m_preference;
    BaseNumber m_number;
    bool m_valid;
};
