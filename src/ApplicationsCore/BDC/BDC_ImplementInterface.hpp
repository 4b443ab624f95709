/*
 * Lets other code work with an implement through abstract calls. The definition, model and type
 * are only declared here, so a caller that looks inside the returned objects needs the full class
 * from the matching header.
 */
#pragma once

#include "BDC/BDC_Equipment.hpp"

class BDC_ImplementDefinition;
class BDC_ImplementModel;
class BDC_ImplementType;

// What other subsystems see of an implement.
class BDC_ImplementInterface : public BDC_Equipment {
public:
    using BDC_Equipment::BDC_Equipment;

    virtual OperationResult GetImplementType(BDC_ImplementType*& type) = 0;
    virtual OperationResult GetImplementModel(BDC_ImplementModel*& model) = 0;
    virtual OperationResult GetImplementDefinition(BDC_ImplementDefinition*& definition) = 0;
    virtual OperationResult SetImplementDefinition(const BDC_ImplementDefinition& definition) = 0;
    virtual OperationResult CreateImplementDefinition(BDC_ImplementDefinition*& definition) = 0;
    virtual bool HasImplementDefinition() const = 0;
};
