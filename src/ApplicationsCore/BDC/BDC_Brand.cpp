/*
 * Gives a brand entity an optional integer refID, with -1 standing for none, and writes the brand
 * as a "Brand" element. Deleting a brand also detaches it from the setup root, so callers need no
 * separate removal step.
 */
#include "BDC/BDC_Brand.hpp"

#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_Brand::BDC_Brand(const std::string& name, const BDC_ERID& erid)
    : BDC_EntityReplicationNamedStateType(name, erid, nullptr)
{
}

BDC_Brand::~BDC_Brand()
{
    // A brand may be destroyed when there is no root, and then there is nothing to detach from.
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveBrand(this);
        root->UnregisterEntity(this);
    }
}

OperationResult BDC_Brand::GetRefID(std::int32_t& refID) const
{
    refID = m_refID;
    return BDC_SUCCESS;
}

OperationResult BDC_Brand::SetRefID(std::int32_t refID)
{
    m_refID = refID;
    return BDC_SUCCESS;
}

OperationResult BDC_Brand::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    // An element that does not open counts as success with nothing written, so a skipped brand
    // does not look like an error to the caller.
    if (!element.Open(parent, list, this, "Brand", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    if (m_refID != -1)
        WriteIntAttribute(element.Get(), "refID", m_refID);
    element->Close();
    return BDC_SUCCESS;
}
