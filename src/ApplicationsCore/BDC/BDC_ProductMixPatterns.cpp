/*
 * Turns the product mix and tank-fill elements of a setup file into objects held by context.root.
 * A handler gets one element, finds the object it belongs to by reading the ERID of an enclosing
 * element and asking the root for that entity, then fills it or adds to it. So a template has to
 * be in the root before its carrier, ingredient or rate elements are handled, and a carrier has to
 * be added before its rate. On the product mix side a failed lookup rejects the load, while the
 * children of a tank-fill template are skipped quietly when their parent is not found.
 */
#include "BDC/BDC_ProductMixPatterns.hpp"

#include <new>

#include "BDC/BDC_CropInputComponent.hpp"
#include "BDC/BDC_ProductMixComponent.hpp"
#include "BDC/BDC_ProductMixTemplate.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_TankFillCalculatorMixTemplate.hpp"
#include "BDC/BDC_XMLLoaderEntity.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

namespace {

constexpr const char* kComponentRate = "XML_PATTERN_PRODUCTS_PRD_MIX_TEMP_COMP_SOL_RT";

// What a component's "SolutionRate" reads before it makes or changes a
// component: the component's reference, its template and the value. Every
// text carries the ingredient's pattern name, the carrier's included.
bool ReadComponentRate(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                       BDC_ERID& componentERID, BDC_ProductMixTemplate*& mixTemplate, VariableNumber& value)
{
    // The rate element sits two levels below the template: its parent carries
    // cropInputComponentRef and its grandparent the template's ERID. Both levels are checked for
    // null before they are read.
    const XMLPatternNode* componentElement = element->GetParent();
    if (componentElement == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kComponentRate, "Could not find product mix component element \n");
        return false;
    }
    if (BDC_ReadERIDAttribute(componentElement, "cropInputComponentRef", componentERID) != BDC_ERIDText::Read) {
        BDC_XMLLoader::Reject(context, stop, kComponentRate, "Could not find product mix component ERID attribute \n");
        return false;
    }
    const XMLPatternNode* templateElement = componentElement->GetParent();
    if (templateElement == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kComponentRate, "Could not find product mix template element \n");
        return false;
    }
    BDC_ERID templateERID;
    if (ReadERID(templateElement, templateERID) != BDC_ERIDText::Read) {
        BDC_XMLLoader::Reject(context, stop, kComponentRate, "Could not find product mix ERID attribute \n");
        return false;
    }
    // The cast gives null both when no entity has this ERID and when the entity is of another
    // type, so one check covers the two cases.
    mixTemplate = dynamic_cast<BDC_ProductMixTemplate*>(context.root->FindEntity(templateERID));
    if (mixTemplate == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kComponentRate, "Could not find product mix template \n");
        return false;
    }
    // ReadVariableNumber returns 0 on success. The number is read last, so a missing template is
    // reported before an unreadable rate.
    if (ReadVariableNumber(element, value) != 0) {
        BDC_XMLLoader::Reject(context, stop, kComponentRate, "Could not read variable number attribute \n");
        return false;
    }
    return true;
}

BDC_TankFillCalculatorMixTemplate* ParentTankFill(const XMLPatternNode* element, BDC_XMLLoadContext& context)
{
    // Null when the parent entity is not found or is no tank-fill template; the callers test for
    // that and then do nothing.
    return dynamic_cast<BDC_TankFillCalculatorMixTemplate*>(FindParentEntity(element, context.root));
}

// A planned value: one that cannot be read is kept as an invalid number.
void ReadPlanned(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                 OperationResult (BDC_TankFillCalculatorMixTemplate::*set)(const VariableNumber&))
{
    // Without a parent template the value is dropped and the load goes on, as nothing is rejected
    // here.
    BDC_TankFillCalculatorMixTemplate* mix = ParentTankFill(element, context);
    if (mix == nullptr)
        return;
    VariableNumber value;
    // The reset keeps whatever a failed read left in the number from reaching the setter, which is
    // called in either case.
    if (ReadVariableNumber(element, value) != 0)
        value = VariableNumber();
    (mix->*set)(value);
}

}  // namespace

void BDC_ReadProductMixTemplate(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    // BDC_Pending holds the new template until release() hands it to the root, so the attributes
    // have to be set before that point.
    BDC_Pending<BDC_ProductMixTemplate> mixTemplate = BDC_ReadNamed<BDC_ProductMixTemplate>(
        element, context, stop, "XML_PATTERN_PRODUCTS_PRD_MIX_TEMP", "Product Mix Template could not be created \n");
    if (mixTemplate == nullptr)
        return;
    ReadState(element, *mixTemplate);
    // Without the attribute the template keeps its initial classification, 1.
    if (const char* text = BDC_AttributeText(element, "materialClassification"))
        mixTemplate->SetMaterialClassification(BDC_ParseMaterialClassification(text));
    // Unlike the classification, a missing attribute is stored too: no "locked" ends in
    // SetLocked(false).
    const char* locked = BDC_AttributeText(element, "locked");
    mixTemplate->SetLocked(locked != nullptr && ParseBoolean(locked));
    context.root->AddProductMixTemplate(mixTemplate.release());
}

// Adds the carrier to the enclosing template with an empty rate, which
// BDC_ReadProductMixCarrierRate replaces when the nested "SolutionRate" is handled. The template
// is changed in the last step only, after all lookups have succeeded.
void BDC_ReadProductMixCarrier(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_PRODUCTS_PRD_MIX_TEMP_CARRIER";
    BDC_ERID componentERID;
    if (BDC_ReadERIDAttribute(element, "cropInputComponentRef", componentERID) != BDC_ERIDText::Read) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Carrier crop input reference attribute not found\n");
        return;
    }
    if (element->GetParent() == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Product mix template element could not be found\n");
        return;
    }
    BDC_ERID templateERID;
    if (ReadParentERID(element, templateERID) != BDC_ERIDText::Read) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Product mix ERID attribute could not be found\n");
        return;
    }
    auto* mixTemplate = dynamic_cast<BDC_ProductMixTemplate*>(context.root->FindEntity(templateERID));
    if (mixTemplate == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Product mix template could not be found\n");
        return;
    }
    // The last argument is true for the carrier and false for ingredients; the rate handler later
    // relies on IsCarrier() to find this component again.
    BDC_Pending<BDC_ProductMixComponent> component(
        new (std::nothrow) BDC_ProductMixComponent(componentERID, VariableNumber(), true));
    if (component == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Carrier product mix component could not be created\n");
        return;
    }
    // The crop input has to be in the root already. If it is not, the handler returns before
    // release(), so the template stays unchanged.
    auto* input = dynamic_cast<BDC_CropInputComponent*>(context.root->FindEntity(componentERID));
    if (input == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Carrier crop input component could not be found\n");
        return;
    }
    component->SetCropInputComponent(input, true);
    // AddComponent refuses nothing but null, which was ruled out above, so ownership passes to the
    // template here.
    mixTemplate->AddComponent(component.release());
}

// Fills in the rate of a carrier that is already in the template and makes no component. The
// search goes by the carrier flag and not by the ERID, yet the reference must still be readable
// for ReadComponentRate to succeed.
void BDC_ReadProductMixCarrierRate(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    BDC_ERID componentERID;
    BDC_ProductMixTemplate* mixTemplate = nullptr;
    VariableNumber value;
    if (!ReadComponentRate(element, context, stop, componentERID, mixTemplate, value))
        return;
    // Takes the first carrier and stops: with an ingredient followed by a carrier, the ingredient
    // is passed over and the second component gets the value.
    for (BDC_ProductMixComponent* component : mixTemplate->Components()) {
        if (component->IsCarrier()) {
            component->SetSolutionRate(value);
            return;
        }
    }
    // Reached when the template holds no carrier, for example because the rate was handled before
    // the carrier element.
    BDC_XMLLoader::Reject(context, stop, "XML_PATTERN_PRODUCTS_PRD_MIX_TEMP_CARRIER_SOL_RT",
                          "Could not find carrier mix component \n");
}

void BDC_ReadProductMixComponent(const XMLPatternNode*, BDC_XMLLoadContext&, std::int32_t*) {}

// Makes the whole ingredient from its rate element, since reference, template and rate are all
// known at this point. No existing component is searched for, so two rate elements with the same
// reference give two components.
void BDC_ReadProductMixComponentRate(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                     std::int32_t* stop)
{
    BDC_ERID componentERID;
    BDC_ProductMixTemplate* mixTemplate = nullptr;
    VariableNumber value;
    if (!ReadComponentRate(element, context, stop, componentERID, mixTemplate, value))
        return;
    BDC_Pending<BDC_ProductMixComponent> component(
        new (std::nothrow) BDC_ProductMixComponent(componentERID, value, false));
    if (component == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kComponentRate, "Product mix component could not be created\n");
        return;
    }
    // Looked up before the component is added, so an unknown reference rejects the load without
    // touching the template.
    auto* input = dynamic_cast<BDC_CropInputComponent*>(context.root->FindEntity(componentERID));
    if (input == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kComponentRate, "Mix component crop input ref not found\n");
        return;
    }
    component->SetCropInputComponent(input, false);
    mixTemplate->AddComponent(component.release());
}

// Sets the rate of the mix itself and not of a component: the template is the direct parent here,
// where ReadComponentRate has to go up two levels.
void BDC_ReadProductMixRate(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_PRODUCTS_PRD_MIX_TEMP_SOL_RT";
    if (element->GetParent() == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Could not find mix template element \n");
        return;
    }
    BDC_ERID templateERID;
    if (ReadParentERID(element, templateERID) != BDC_ERIDText::Read) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Could not find mix template ERID attribute\n");
        return;
    }
    auto* mixTemplate = dynamic_cast<BDC_ProductMixTemplate*>(context.root->FindEntity(templateERID));
    if (mixTemplate == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Could not find tank mix template \n");
        return;
    }
    VariableNumber value;
    if (ReadVariableNumber(element, value) != 0) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Cound not read in variable number attribute \n");
        return;
    }
    mixTemplate->SetSolutionRate(value);
}

// Puts an entity into the root that has no planned values or product mix reference yet; those come
// from child elements, whose handlers find it as their parent entity.
void BDC_ReadTankFillMix(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_TANK_FILL_MIX";
    BDC_ERID erid;
    std::string name;
    if (!BDC_ReadNewIdentity(element, context, stop, kPattern, erid, name))
        return;
    BDC_Pending<BDC_TankFillCalculatorMixTemplate> mix(new (std::nothrow) BDC_TankFillCalculatorMixTemplate(erid));
    if (mix == nullptr)
        return;
    // A false result rejects the load before the template reaches the root.
    if (!ReadVersion(element, *mix)) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid ERID \n");
        return;
    }
    // A missing "active" leaves the value the constructor gave; it is not taken as false the way
    // "locked" is for a product mix.
    if (const char* text = BDC_AttributeText(element, "active"))
        mix->SetActive(ParseBoolean(text));
    context.root->AddTankFillCalculatorMixTemplate(mix.release());
}

// Passes on the ERID alone. The product mix is not looked up here, so this step does not need it
// to be loaded yet.
void BDC_ReadTankFillMixRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    BDC_TankFillCalculatorMixTemplate* mix = ParentTankFill(element, context);
    BDC_ERID erid;
    if (mix != nullptr && ReadERIDRef(element, erid))
        mix->SetProductMixRef(erid);
}

// The three planned handlers differ just in the setter they pass to ReadPlanned, so the rules for
// a missing parent and an unreadable number are the same for area, target rate and tank size.
void BDC_ReadTankFillPlannedArea(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    ReadPlanned(element, context, &BDC_TankFillCalculatorMixTemplate::SetPlannedArea);
}

void BDC_ReadTankFillPlannedTargetRate(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    ReadPlanned(element, context, &BDC_TankFillCalculatorMixTemplate::SetPlannedTargetRate);
}

void BDC_ReadTankFillPlannedTankSize(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    ReadPlanned(element, context, &BDC_TankFillCalculatorMixTemplate::SetPlannedTankSize);
}
