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
    if (parent == nullptr || (list != nullptr && !list->ContainsEntity(this)))
        return BDC_SUCCESS;
    const std::string name = MakeElementName("PhoneType", prefix);
    QBXMLWRTRElement element;
    if (parent->AddChildElement(name.c_str(), &element) != 0)
        return BDC_SUCCESS;
    BDC_EntityReplicationNamedType::WriteXMLAttributes(&element);
    element.Close();
    return BDC_SUCCESS;
}
