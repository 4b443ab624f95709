/*
 * Ties a planned task to its field: the field becomes the parent on construction, and on
 * destruction the task leaves the root first and then the field. The content of its element comes
 * from WriteTaskBody.
 */
#include "BDC/BDC_PlanTask.hpp"

#include "BDC/BDC_Field.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_PlanTask::BDC_PlanTask(const std::string& name, const BDC_ERID& erid, BDC_Field* field)
    : BDC_TaskBase(name, erid, field)
{
}

BDC_PlanTask::~BDC_PlanTask()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    // A null parent, or one that is not a field, casts to null and skips the removal.
    if (auto* field = dynamic_cast<BDC_Field*>(GetParent()))
        field->RemovePlanTask(this);
}

OperationResult BDC_PlanTask::WriteXML(QBXMLWRTRElement* fieldElement, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(fieldElement, list, this, "PlanTask", prefix))
        return BDC_SUCCESS;
    WriteTaskBody(element.Get(), list, prefix);
    element->Close();
    return BDC_SUCCESS;
}
