#pragma once

#include "OSWrapper/StatusCodes.hpp"

#include <cstdint>
#include <string>

class BaseNumber;
class EnumerationMember;
class Representation;
class UnitOfMeasure;
class UnitOfMeasureSystem;

// The interfaces through which pages, data objects and messages handle values
// without knowing whether they hold a number or an enumerated value.

class IValueType {
public:
    virtual ~IValueType() = default;
    virtual void ToString(std::string& text) const = 0;
};

class IVariableNumber;

class INumber : public IValueType {
public:
    ~INumber() override = default;
    void ToString(std::string& text) const override = 0;
    virtual StatusCode SetValue(Representation* representation, const BaseNumber* number) = 0;
    virtual double GetValue() const = 0;
    virtual StatusCode SetValueInUnit(UnitOfMeasure* unit, double value) = 0;
    virtual StatusCode SetUnitOfMeasurePreference(UnitOfMeasureSystem* system, UnitOfMeasure* unit) = 0;
    virtual StatusCode Multiply(const INumber* secondNumber, Representation* resultRepresentation,
                                IVariableNumber* result, bool expand) const = 0;
    virtual StatusCode Divide(const INumber* secondNumber, Representation* resultRepresentation,
                              IVariableNumber* result, bool expand) const = 0;
    virtual StatusCode Add(const INumber* secondNumber, IVariableNumber* result) const = 0;
    virtual StatusCode Subtract(const INumber* secondNumber, IVariableNumber* result) const = 0;
};

class IRepresentationValue : public IValueType {
public:
    ~IRepresentationValue() override = default;
    void ToString(std::string& text) const override = 0;
    virtual Representation* GetRepresentation() const = 0;
    virtual bool IsValid() const = 0;
};

class IVariableNumber : public INumber, public IRepresentationValue {
public:
    ~IVariableNumber() override = default;
    void ToString(std::string& text) const override = 0;
    virtual std::int16_t GetDecimals() const = 0;
    virtual std::int16_t GetDigits() const = 0;
    virtual bool UsesThousandSeparators() const = 0;
};

class IDefinedTypeValue : public IRepresentationValue {
public:
    ~IDefinedTypeValue() override = default;
    void ToString(std::string& text) const override = 0;
    Representation* GetRepresentation() const override = 0;
    bool IsValid() const override = 0;
    virtual EnumerationMember* GetEnumerationMember() const = 0;
};
