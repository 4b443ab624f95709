/*
 * Writes one value of a user-defined type as an XML element without children, and on destruction
 * takes the value out of the setup root and its type's list.
 */
#include "BDC/BDC_UserDefinedTypeInstance.hpp"

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UserDefinedType.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_UserDefinedTypeInstance::BDC_UserDefinedTypeInstance(const std::string& name, const BDC_ERID& erid,
                                                         BDC_EntityReplicationType* owner)
    : BDC_UserDefinedTypeBase(name, erid, owner)
{
}

BDC_UserDefinedTypeInstance::~BDC_UserDefinedTypeInstance()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    // The cast still succeeds while the body of the owner's destructor runs, so the list it is
    // looping over shrinks with each value deleted.
    if (auto* owner = dynamic_cast<BDC_UserDefinedType*>(GetParent()))
        owner->RemoveChild(this);
}

OperationResult BDC_UserDefinedTypeInstance::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list,
                                                      bool prefix)
{
    BDC_EntityElement element;
    // A refused Open ends the write as a success, not an error.
    if (!element.Open(parent, list, this, "UserDefinedTypeInstance", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    std::int32_t refID = -1;
    GetRefID(refID);
    if (refID != -1)
        WriteIntAttribute(element.Get(), "refID", refID);
    element->Close();
    return BDC_SUCCESS;
}
