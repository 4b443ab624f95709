#pragma once

#include <cstdint>

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"

class DefinedTypeValue;
class VariableNumber;

class BDC_ProductDetailsInterface : public BDC_EntityReplicationNamedStateType {
public:
    using BDC_EntityReplicationNamedStateType::BDC_EntityReplicationNamedStateType;

    // Getters: 4 while the value is not valid (the boolean: not set).
    virtual OperationResult GetProductDetailsProductType(DefinedTypeValue& value) const = 0;
    virtual OperationResult GetProductDetailsSeedType(DefinedTypeValue& value) const = 0;
    virtual OperationResult GetVariableValue(VariableNumber& value) const = 0;
    virtual OperationResult GetBooleanValue(bool& value) const = 0;
    // Setters: 5 for a value that is not valid; else stored and stamped.
    virtual OperationResult SetProductDetailsProductType(const DefinedTypeValue& value) = 0;
    virtual OperationResult SetProductDetailsSeedType(const DefinedTypeValue& value) = 0;
    virtual OperationResult SetVariableValue(const VariableNumber& value) = 0;
    // 1 true, 0 false, any other byte keeps the state; stamps in every case.
    virtual OperationResult SetBooleanValue(std::uint8_t value) = 0;
};
