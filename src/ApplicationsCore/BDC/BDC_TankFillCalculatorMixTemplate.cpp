/*
 * Keeps an active flag, three planned numbers and a reference to a product mix, and writes them
 * out as one XML element. The mix is named by ERID first and can be had as an object after
 * ResolveReferences has looked it up. The planned-number getters share CopyValid, so a number that
 * is not valid is reported by result code instead of being handed out. On destruction the entity
 * takes itself out of the setup root, if there is one.
 */
#include "BDC/BDC_TankFillCalculatorMixTemplate.hpp"

#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_ProductMixTemplateInterface.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

namespace {

// Leaves value as it was when the stored number is not valid, so a caller may preset a fallback.
OperationResult CopyValid(const VariableNumber& stored, VariableNumber& value)
{
    if (!stored.IsValid())
        return BDC_NO_DATA_FOUND;
    value = stored;
    return BDC_SUCCESS;
}

}  // namespace

BDC_TankFillCalculatorMixTemplate::BDC_TankFillCalculatorMixTemplate(const BDC_ERID& erid)
    : BDC_TankFillCalculatorMixTemplateInterface(erid, nullptr)
{
}

BDC_TankFillCalculatorMixTemplate::~BDC_TankFillCalculatorMixTemplate()
{
    // The root is told in the destructor body, while the members and the base still exist, so it
    // can still ask this object for its data. Without a root both calls are skipped.
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveTankFillCalculatorMixTemplate(this);
        root->UnregisterEntity(this);
    }
}

void BDC_TankFillCalculatorMixTemplate::CollectReferences(BDC_InclusionList* list)
{
    if (list != nullptr)
        list->AddReference(m_productMixRef);
}

OperationResult BDC_TankFillCalculatorMixTemplate::ResolveReferences()
{
    const OperationResult result = m_productMixRef.Resolve();
    if (result != BDC_SUCCESS)
        DebugPrintf("Invalid Setup File - productMixRef failed to resolve in TankFillCalculatorMix\n");
    return result;
}

OperationResult BDC_TankFillCalculatorMixTemplate::GetActive(bool& active) const
{
    active = m_active;
    return BDC_SUCCESS;
}

OperationResult BDC_TankFillCalculatorMixTemplate::SetActive(bool active)
{
    m_active = active;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_TankFillCalculatorMixTemplate::GetProductMixRef(BDC_ERID& erid) const
{
    return m_productMixRef.GetERID(erid);
}

OperationResult BDC_TankFillCalculatorMixTemplate::GetProductMix(BDC_ProductMixTemplateInterface*& mix) const
{
    // The cast gives null for an unresolved reference as well as for an entity of another kind, so
    // one test covers both and mix stays untouched.
    auto* found = dynamic_cast<BDC_ProductMixTemplateInterface*>(m_productMixRef.Entity());
    if (found == nullptr)
        return BDC_NO_DATA_FOUND;
    mix = found;
    return BDC_SUCCESS;
}

OperationResult BDC_TankFillCalculatorMixTemplate::SetProductMixRef(const BDC_ERID& erid)
{
    m_productMixRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_TankFillCalculatorMixTemplate::SetPlannedArea(const VariableNumber& value)
{
    // Stored as given, valid or not, because validity is tested on reading; an invalid number
    // makes GetPlannedArea answer BDC_NO_DATA_FOUND. Unlike SetActive, this makes no stamp.
    m_plannedArea = value;
    return BDC_SUCCESS;
}

OperationResult BDC_TankFillCalculatorMixTemplate::GetPlannedArea(VariableNumber& value) const
{
    return CopyValid(m_plannedArea, value);
}

OperationResult BDC_TankFillCalculatorMixTemplate::SetPlannedTargetRate(const VariableNumber& value)
{
    m_plannedTargetRate = value;
    return BDC_SUCCESS;
}

OperationResult BDC_TankFillCalculatorMixTemplate::GetPlannedTargetRate(VariableNumber& value) const
{
    return CopyValid(m_plannedTargetRate, value);
}

OperationResult BDC_TankFillCalculatorMixTemplate::SetPlannedTankSize(const VariableNumber& value)
{
    m_plannedTankSize = value;
    return BDC_SUCCESS;
}

OperationResult BDC_TankFillCalculatorMixTemplate::GetPlannedTankSize(VariableNumber& value) const
{
    return CopyValid(m_plannedTankSize, value);
}

OperationResult BDC_TankFillCalculatorMixTemplate::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list,
                                                            bool prefix)
{
    BDC_EntityElement element;
    // No element opened means nothing to write, and that counts as success: the result does not
    // tell a skipped mix from a written one.
    if (!element.Open(parent, list, this, "TankFillCalculatorMix", prefix))
        return BDC_SUCCESS;
    // Attributes belong to the start tag, so they are added before the first child element.
    BDC_EntityReplicationType::WriteXMLAttributes(element.Get());
    element->AddAttribute("active", m_active ? "true" : "false");
    WriteERIDRefElement(element.Get(), "ProductMixRef", m_productMixRef.ERID(), prefix);
    WriteVariableNumberElement(element.Get(), "vrPlannedArea", m_plannedArea, prefix);
    WriteVariableNumberElement(element.Get(), "vrPlannedTargetRate", m_plannedTargetRate, prefix);
    WriteVariableNumberElement(element.Get(), "vrPlannedTankSize", m_plannedTankSize, prefix);
    element->Close();
    return BDC_SUCCESS;
}
