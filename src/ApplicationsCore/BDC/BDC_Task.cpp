/*
 * Adds to the shared task code what a root task needs: leaving the setup root on destruction, and
 * an "active" attribute that WriteTaskBody fetches through the virtual WriteTaskAttributes while
 * WriteXML has the element open.
 */
#include "BDC/BDC_Task.hpp"

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_Task::BDC_Task(const std::string& name, const BDC_ERID& erid) : BDC_TaskBase(name, erid, nullptr) {}

BDC_Task::~BDC_Task()
{
    // Runs before the base destructor deletes the operations, so the root lets go of a task that
    // still has them.
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveTask(this);
        root->UnregisterEntity(this);
    }
}

void BDC_Task::WriteTaskAttributes(QBXMLWRTRElement* element)
{
    element->AddAttribute("active", GetActive() ? "true" : "false");
}

OperationResult BDC_Task::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(parent, list, this, "Task", prefix))
        return BDC_SUCCESS;
    WriteTaskBody(element.Get(), list, prefix);
    element->Close();
    return BDC_SUCCESS;
}
