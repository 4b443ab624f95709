/*
 * Declares access to the four seed figures of a lot without fixing how they are stored. Getters
 * fill a pointer, which may be null; setters take a reference, so they have no missing-input case.
 */
#pragma once

#include "BDC/BDC_Types.hpp"

class VariableNumber;

class BDC_SeedWeightInterface {
public:
    virtual ~BDC_SeedWeightInterface() = default;
    // Getters: 1 without an output; no validity check, no stamp anywhere.
    virtual OperationResult GetSeedsPerContainer(VariableNumber* value) const = 0;
    // The result is there for implementers that can refuse a value.
    virtual OperationResult SetSeedsPerContainer(const VariableNumber& value) = 0;
    virtual OperationResult GetSeedsPerWeight(VariableNumber* value) const = 0;
    virtual OperationResult SetSeedsPerWeight(const VariableNumber& value) = 0;
    virtual OperationResult GetWeightPerContainer(VariableNumber* value) const = 0;
    virtual OperationResult SetWeightPerContainer(const VariableNumber& value) = 0;
    virtual OperationResult GetWeightPer1000Seed(VariableNumber* value) const = 0;
    virtual OperationResult SetWeightPer1000Seed(const VariableNumber& value) = 0;
};
