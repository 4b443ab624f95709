/*
 * Creates a phone type without a parent, takes it out of the root's phone type list and entity
 * registration on destruction, and writes it as a "PhoneType" element.
 */
#include "BDC/BDC_PhoneType.hpp"

#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_PhoneType::BDC_PhoneType(const std::string& name, const BDC_ERID& erid)
    : BDC_EntityReplicationNamedStateType(name, erid, nullptr)
{
}

BDC_PhoneType::~BDC_PhoneType()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemovePhoneType(this);
        root->UnregisterEntity(this);
    }
}

OperationResult BDC_PhoneType::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(parent, list, this, "PhoneType", prefix))
        return BDC_SUCCESS;
    // The call names the base class so that its attributes are written and not those of the state
    // type, which keeps the active flag out.
    BDC_EntityReplicationNamedType::WriteXMLAttributes(element.Get());
    element->Close();
    return BDC_SUCCESS;
}
