/*
 * Handles the lifetime and XML output of a flag type, which has no parent and is known to the root
 * through its flag type list and its registry. The destructor leaves both, so the root keeps no
 * pointer to a dead object.
 */
#include "BDC/BDC_FlagType.hpp"

#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_FlagType::BDC_FlagType(const std::string& name, const BDC_ERID& erid) : BDC_FlagTypeInterface(name, erid, nullptr)
{
}

BDC_FlagType::~BDC_FlagType()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveFlagType(this);
        root->UnregisterEntity(this);
    }
}

OperationResult BDC_FlagType::WriteXML(QBXMLWRTRElement* flagTypes, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(flagTypes, list, this, "NamedFlagType", prefix))
        return BDC_SUCCESS;
    BDC_EntityReplicationNamedType::WriteXMLAttributes(element.Get());
    // A virtual call, so a derived class can change how the active state is written without
    // replacing WriteXML.
    WriteActiveAttribute(element.Get());
    element->Close();
    return BDC_SUCCESS;
}

void BDC_FlagType::WriteActiveAttribute(QBXMLWRTRElement* element)
{
    if (element != nullptr)
        element->AddAttribute("active", GetActive() ? "true" : "false");
}
