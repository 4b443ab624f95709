/*
 * Defines the abstract access to a product mix as a kind of crop input: its components, rate,
 * classification and lock flag. Getters deliver through a reference parameter, because the return
 * value is taken by the OperationResult, which callers should look at before they use what was
 * delivered.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_CropInput.hpp"

class BDC_ProductMixComponent;
class VariableNumber;

class BDC_ProductMixTemplateInterface : public BDC_CropInput {
public:
    using BDC_CropInput::BDC_CropInput;
    // None of these stamps the template.
    virtual OperationResult AddComponent(BDC_ProductMixComponent* component) = 0;
    virtual OperationResult RemoveComponent(std::size_t index) = 0;
    // The pointers handed out here and by GetComponent remain the template's property.
    virtual OperationResult GetComponents(std::vector<BDC_ProductMixComponent*>& list) const = 0;
    virtual OperationResult GetComponent(std::size_t index, BDC_ProductMixComponent*& component) const = 0;
    virtual OperationResult GetSolutionRate(VariableNumber& value) const = 0;
    virtual OperationResult SetSolutionRate(const VariableNumber& value) = 0;
    virtual OperationResult GetMaterialClassification(std::int32_t& classification) const = 0;
    virtual OperationResult SetMaterialClassification(std::int32_t classification) = 0;
    virtual OperationResult GetLocked(bool& locked) const = 0;
    virtual OperationResult SetLocked(bool locked) = 0;
};
