/*
 * Keeps the state of one product mix and leaves all behaviour, including freeing the components,
 * to the derived class.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_EntityReference.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class BDC_OperationProductMixComponent;

// The data of an operation's product mix.
class BDC_OperationProductBase {
public:
    BDC_OperationProductBase() = default;
    // The derived destructor deletes what m_components points to, so a memberwise copy would make
    // two mixes free the same components.
    BDC_OperationProductBase(const BDC_OperationProductBase&) = delete;
    BDC_OperationProductBase& operator=(const BDC_OperationProductBase&) = delete;

protected:
    // Protected and non-virtual, so a mix cannot be deleted through this base, which would skip
    // the derived cleanup.
    ~BDC_OperationProductBase() = default;

    std::vector<BDC_OperationProductMixComponent*> m_components;
    BDC_EntityReference m_productMixTemplateRef;
    std::int32_t m_materialClassification = 1;
    VariableNumber m_solutionRate;
    bool m_locked = false;
};
