/*
 * Ties a seed lot's lifetime to the two places that point at it: the destructor leaves both the
 * setup root and the variety's list, and WriteXML writes the lot if its element opens.
 */
#include "BDC/BDC_SeedLot.hpp"

#include "BDC/BDC_CropVariety.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_SeedLot::BDC_SeedLot(const BDC_ERID& erid) : BDC_SeedLotInterface(erid, nullptr) {}

BDC_SeedLot::~BDC_SeedLot()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    // A lot that was never given a variety has no list to leave.
    if (m_variety != nullptr)
        m_variety->RemoveSeedLot(this);
}

OperationResult BDC_SeedLot::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(parent, list, this, "SeedLot", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    WriteLotContent(element.Get(), list, prefix);
    element->Close();
    return BDC_SUCCESS;
}
