#pragma once

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_FieldInterface.hpp"

class BDC_Farm;
class BDC_PlanTask;

// A farm's field with its area; owns its plan tasks.
class BDC_Field : public BDC_FieldInterface {
public:
    BDC_Field(const std::string& name, const BDC_ERID& erid, BDC_Farm* farm);
    ~BDC_Field() override;

    void CollectReferences(BDC_InclusionList* list) override;
    OperationResult ResolveReferences() override;
    OperationResult GetArea(VariableNumber& area) const override;
    OperationResult SetArea(const VariableNumber& area) override;
    // 4 (with a console line) when the farm is not in the setup data.
    OperationResult GetFarm(BDC_FarmInterface*& farm) override;
    OperationResult GetPlanTaskList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetPlanTask(const BDC_ERID& erid, BDC_TaskBaseInterface*& task) override;
    OperationResult NewPlanTask(const std::string& name, BDC_ERID& erid) override;
    OperationResult DeletePlanTask(const BDC_ERID& erid) override;

    OperationResult AddPlanTask(BDC_PlanTask* task);
    void RemovePlanTask(BDC_PlanTask* task);
    // Leaves the stamp alone.
    OperationResult SetFarmRef(const BDC_ERID& erid);
    const BDC_EntityReference& FarmRef() const { return m_farmRef; }
    // The plan tasks are written by their own family; until it is built a
    // field is written without them.
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);
    const VariableNumber& Area() const { return m_area; }
    const std::vector<BDC_PlanTask*>& PlanTasks() const { return m_planTasks; }

private:
    std::vector<BDC_PlanTask*> m_planTasks;
    VariableNumber m_area;
    BDC_EntityReference m_farmRef;
};
