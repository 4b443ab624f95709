#pragma once

#include "OSWrapper/StatusCodes.hpp"

#include <string>

class UnitOfMeasure;

// A quantity with its unit of measure, and optionally the same quantity in a
// second (display) unit. The number only points at units, which the unit
// system keeps until shut-down, so it is a small value that is copied freely.
// It never converts by itself: every conversion is asked of the source unit.
class BaseNumber {
public:
    BaseNumber();
    BaseNumber(const BaseNumber& other);
    BaseNumber& operator=(const BaseNumber& other);
    virtual ~BaseNumber();

    void Reset();

    StatusCode SetValue(double value, UnitOfMeasure* sourceUnitOfMeasure);
    StatusCode SetValueWithUnitId(double value, const std::string& unitId);

    bool IsValid() const { return m_sourceUnit != nullptr; }
    double GetSourceValue() const;
    UnitOfMeasure* GetSourceUnitOfMeasure() const;
    double GetTargetValue() const;
    UnitOfMeasure* GetTargetUnitOfMeasure() const;

    StatusCode SetTargetUnitOfMeasure(UnitOfMeasure* target);
    StatusCode SetTargetUnitOfMeasureById(const std::string& unitId);
    StatusCode GetValueInUnit(double* outValue, const std::string& unitId) const;

    // Comparisons are made in this number's source unit; rhs is a copy, so the
    // caller's number never changes.
    StatusCode IsEqual(BaseNumber rhs, bool* comparisionStatus) const;
    StatusCode IsLessThan(BaseNumber rhs, bool* comparisionStatus) const;
    StatusCode IsGreaterThanOrEqual(BaseNumber rhs, bool* comparisionStatus) const;
    StatusCode IsLessThanOrEqual(BaseNumber rhs, bool* comparisionStatus) const;

    StatusCode Add(BaseNumber secondNumber);
    StatusCode Subtract(BaseNumber secondNumber);
    StatusCode Multiply(BaseNumber secondNumber, BaseNumber* newNumber, bool expand) const;
    StatusCode Divide(BaseNumber secondNumber, BaseNumber* newNumber, bool expand) const;

    // Appends the display value ("%f") and the unit label, without a blank.
    void ToString(std::string& text) const;

    static constexpr double kEqualityTolerance = 1e-8;

private:
    enum class Relation { Equal, Less, GreaterOrEqual, LessOrEqual };
    StatusCode Compare(BaseNumber& rhs, bool* comparisionStatus, Relation relation) const;
    StatusCode Combine(BaseNumber& secondNumber, bool subtract);
    StatusCode Product(const BaseNumber& secondNumber, BaseNumber* newNumber, bool expand, bool divide) const;

    double m_value;
    UnitOfMeasure* m_sourceUnit;
    UnitOfMeasure* m_targetUnit;
    double m_targetValue;
};
