/*
 * Implements a field between its farm and its plan tasks. The farm is the parent and also a
 * reference by ERID; the tasks are held by pointer and destroyed with the field. AddPlanTask
 * enters a task in the field's list and the root's registry, and lookups by ERID go through the
 * registry. Writing nests the tasks inside the field's element, while the farm is named just by
 * its ERID.
 */
#include "BDC/BDC_Field.hpp"

#include <new>

#include "BDC/BDC_Farm.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_PlanTask.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_Field::BDC_Field(const std::string& name, const BDC_ERID& erid, BDC_Farm* farm)
    : BDC_FieldInterface(name, erid, farm)
{
    if (farm != nullptr) {
        // The ERID and the entity pointer are set together, so the reference points at the farm
        // from the start, with no Resolve needed first.
        m_farmRef.SetERID(farm->ERID());
        m_farmRef.SetEntity(farm);
    }
}

BDC_Field::~BDC_Field()
{
    // The tasks go before the field unregisters and leaves its farm, so they are destroyed while
    // their parent is still in place.
    BDC_DestroyAll(m_planTasks);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    if (auto* farm = dynamic_cast<BDC_Farm*>(GetParent()))
        farm->RemoveField(this);
}

void BDC_Field::CollectReferences(BDC_InclusionList* list)
{
    if (list != nullptr)
        list->AddReference(m_farmRef);
}

OperationResult BDC_Field::ResolveReferences()
{
    const OperationResult result = m_farmRef.Resolve();
    if (result != BDC_SUCCESS)
        DebugPrintf("Invalid Setup File - farmRef failed to resolve in field \n");
    return result;
}

OperationResult BDC_Field::GetArea(VariableNumber& area) const
{
    area = m_area;
    return BDC_SUCCESS;
}

OperationResult BDC_Field::SetArea(const VariableNumber& area)
{
    m_area = area;
    // A new area counts as a change to the field, so the modified stamp moves even when the value
    // is the same as before.
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_Field::GetFarm(BDC_FarmInterface*& farm)
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    // Searches by the stored ERID, so after SetFarmRef the answer is the newly named farm, if
    // registered, and not the parent.
    auto* found = root != nullptr ? dynamic_cast<BDC_Farm*>(root->FindEntity(m_farmRef.ERID())) : nullptr;
    if (found == nullptr) {
        DebugPrintf("BDC_Field: Invalid Farm \n");
        return BDC_NO_DATA_FOUND;
    }
    farm = found;
    return BDC_SUCCESS;
}

OperationResult BDC_Field::GetPlanTaskList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_planTasks);
    return BDC_SUCCESS;
}

OperationResult BDC_Field::GetPlanTask(const BDC_ERID& erid, BDC_TaskBaseInterface*& task)
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    // The search covers the whole registry and does not compare parents, so a task of another
    // field is found as well.
    auto* found = root != nullptr ? dynamic_cast<BDC_TaskBaseInterface*>(root->FindEntity(erid)) : nullptr;
    if (found == nullptr)
        return BDC_NO_DATA_FOUND;
    task = found;
    return BDC_SUCCESS;
}

OperationResult BDC_Field::NewPlanTask(const std::string& name, BDC_ERID& erid)
{
    erid = BDC_UUID().Generate().GetERID();
    BDC_PlanTask* task = new (std::nothrow) BDC_PlanTask(name, erid, this);
    if (task == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return AddPlanTask(task);
}

OperationResult BDC_Field::DeletePlanTask(const BDC_ERID& erid)
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    // The cast limits deletion to plan tasks: an ERID that belongs to a farm, for example, gives 4
    // and nothing is deleted.
    auto* task = root != nullptr ? dynamic_cast<BDC_PlanTask*>(root->FindEntity(erid)) : nullptr;
    if (task == nullptr)
        return BDC_NO_DATA_FOUND;
    delete task;
    return BDC_SUCCESS;
}

OperationResult BDC_Field::AddPlanTask(BDC_PlanTask* task)
{
    if (task == nullptr)
        return BDC_INVALID_ARGS;
    m_planTasks.push_back(task);
    // Registration makes the task visible to GetPlanTask and DeletePlanTask. With no root the task
    // is just listed.
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RegisterEntity(task);
    return BDC_SUCCESS;
}

void BDC_Field::RemovePlanTask(BDC_PlanTask* task) { BDC_EraseFromList(m_planTasks, task); }

OperationResult BDC_Field::SetFarmRef(const BDC_ERID& erid)
{
    m_farmRef.SetERID(erid);
    return BDC_SUCCESS;
}

OperationResult BDC_Field::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(parent, list, this, "Field", prefix))
        return BDC_SUCCESS;
    // The named type's version is called explicitly, and the active attribute is added by hand
    // below, after farmRef.
    BDC_EntityReplicationNamedType::WriteXMLAttributes(element.Get());
    WriteERIDAttribute(element.Get(), "farmRef", m_farmRef.ERID());
    element->AddAttribute("active", GetActive() ? "true" : "false");
    WriteVariableNumberElement(element.Get(), "Area", m_area, prefix);
    // Tasks follow the area in list order, and each gets the same inclusion list, so it can be
    // left out on its own.
    for (BDC_PlanTask* task : m_planTasks)
        task->WriteXML(element.Get(), list, prefix);
    element->Close();
    return BDC_SUCCESS;
}
