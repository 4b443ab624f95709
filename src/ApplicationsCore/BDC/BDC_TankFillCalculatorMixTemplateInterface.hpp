/*
 * Gives abstract access to the planning values of a tank fill mix through setters and getters that
 * answer with a result code and hand values back by reference parameter. The mix can be had as an
 * ERID or as an object, the object needing a resolving step first.
 */
#pragma once

#include "BDC/BDC_EntityReplicationType.hpp"

class BDC_ProductMixTemplateInterface;
class VariableNumber;

class BDC_TankFillCalculatorMixTemplateInterface : public BDC_EntityReplicationType {
public:
    using BDC_EntityReplicationType::BDC_EntityReplicationType;
    virtual OperationResult GetActive(bool& active) const = 0;
    virtual OperationResult SetActive(bool active) = 0;
    // Hands out the ERID that names the mix; the object itself comes from GetProductMix.
    virtual OperationResult GetProductMixRef(BDC_ERID& erid) const = 0;
    // 4 while unresolved or not a template.
    virtual OperationResult GetProductMix(BDC_ProductMixTemplateInterface*& mix) const = 0;
    // The template resolved before stays until the next resolution.
    virtual OperationResult SetProductMixRef(const BDC_ERID& erid) = 0;
    virtual OperationResult SetPlannedArea(const VariableNumber& value) = 0;
    // Getters: 4 while the value is not valid.
    virtual OperationResult GetPlannedArea(VariableNumber& value) const = 0;
    virtual OperationResult SetPlannedTargetRate(const VariableNumber& value) = 0;
    virtual OperationResult GetPlannedTargetRate(VariableNumber& value) const = 0;
    virtual OperationResult SetPlannedTankSize(const VariableNumber& value) = 0;
    virtual OperationResult GetPlannedTankSize(VariableNumber& value) const = 0;
};
