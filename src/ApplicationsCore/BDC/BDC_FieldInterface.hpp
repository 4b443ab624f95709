/*
 * Abstract view of a field, giving access to its area, its farm and its plan tasks by ERID.
 * Results come back through reference parameters, and the return value tells whether they were
 * filled.
 */
#pragma once

#include <vector>

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class BDC_FarmInterface;
class BDC_TaskBaseInterface;

class BDC_FieldInterface : public BDC_EntityReplicationNamedStateType {
public:
    using BDC_EntityReplicationNamedStateType::BDC_EntityReplicationNamedStateType;
    virtual OperationResult GetArea(VariableNumber& area) const = 0;
    virtual OperationResult SetArea(const VariableNumber& area) = 0;
    virtual OperationResult GetFarm(BDC_FarmInterface*& farm) = 0;
    virtual OperationResult GetPlanTaskList(std::vector<BDC_NameIDPair>& list) = 0;
    // Hands out the general task interface, whereas the concrete field creates and deletes
    // BDC_PlanTask objects.
    virtual OperationResult GetPlanTask(const BDC_ERID& erid, BDC_TaskBaseInterface*& task) = 0;
    virtual OperationResult NewPlanTask(const std::string& name, BDC_ERID& erid) = 0;
    virtual OperationResult DeletePlanTask(const BDC_ERID& erid) = 0;
};
