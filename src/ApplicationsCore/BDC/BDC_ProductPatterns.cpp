/*
 * Builds product types, chemicals, fertilizers, product details and task transports from
 * setup-file elements. Templates hold the shared steps, and the public handlers supply the
 * classes, pattern names, messages and member functions. Types and details are added to
 * context.root, products are added to their type, and transports are set on their task, so the
 * owner has to be loaded before what hangs from it. Broken types, products and details mostly
 * reject the load, whereas a transport without a task is skipped.
 */
#include "BDC/BDC_ProductPatterns.hpp"

#include <new>

#include "BDC/BDC_Chemical.hpp"
#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_Fertilizer.hpp"
#include "BDC/BDC_FertilizerType.hpp"
#include "BDC/BDC_OtherTransport.hpp"
#include "BDC/BDC_ProductDetails.hpp"
#include "BDC/BDC_ProductTransport.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_TaskBase.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_XMLLoaderEntity.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

namespace {

// The member pointer picks the root's list, so one body serves both fertilizer and chemical types.
template <class Type>
void ReadProductType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                     const char* pattern, const char* invalid, OperationResult (BDC_SetupRoot::*add)(Type*))
{
    BDC_Pending<Type> type = BDC_ReadNamed<Type>(element, context, stop, pattern, invalid);
    if (type == nullptr)
        return;
    // The -1 is only a starting value: the setter is called when the attribute could be read, and
    // otherwise the type keeps its own default.
    std::int32_t refID = -1;
    if (ReadIntAttribute(element, "refAttributeID", refID))
        type->SetRefAttributeID(refID);
    (context.root->*add)(type.release());
}

// The texts in which chemicals and fertilizers differ. They are filled by position with a braced
// list, so the order of the fields must match the callers.
struct ProductTexts {
    const char* pattern;
    const char* typeRef;
    const char* invalidType;
    const char* invalidProduct;
};

// What chemicals and fertilizers read alike; null (and the load abandoned)
// on failure.
template <class Product, class Type>
BDC_Pending<Product> ReadProduct(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                                 const ProductTexts& texts, Type*& type)
{
    BDC_ERID typeERID;
    // Cleared first, so a reference that is missing, malformed, unknown or of the wrong class ends
    // in the same null check below.
    type = nullptr;
    if (BDC_ReadERIDAttribute(element, texts.typeRef, typeERID) == BDC_ERIDText::Read)
        type = dynamic_cast<Type*>(context.root->FindEntity(typeERID));
    if (type == nullptr) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.invalidType);
        return nullptr;
    }
    // The type is found before the product is made because it goes into the product's constructor
    // as the extra argument.
    BDC_Pending<Product> product =
        BDC_ReadNamed<Product>(element, context, stop, texts.pattern, texts.invalidProduct, type);
    if (product == nullptr)
        return nullptr;
    ReadState(element, *product);
    product->SetProductTypeRef(typeERID);
    BDC_ERID brand;
    // Three outcomes are kept apart: a readable brand is stored, a malformed one rejects the load,
    // and a missing one leaves the product without a brand reference. A plain yes or no could not
    // tell the last two apart.
    const BDC_ERIDText brandText = BDC_ReadERIDAttribute(element, "brandRef", brand);
    if (brandText == BDC_ERIDText::Malformed) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, "Invalid ERID \n");
        return nullptr;
    }
    if (brandText == BDC_ERIDText::Read)
        product->SetProductBrandRef(brand);
    // As with product types, the -1 is never passed on for a missing attribute.
    std::int32_t refID = -1;
    if (ReadIntAttribute(element, "refID", refID))
        product->SetRefID(refID);
    // Optional, like the registration number below: without the attribute the setter is not
    // called.
    if (const char* text = BDC_AttributeText(element, "materialClassification"))
        product->SetMaterialClassification(BDC_ParseMaterialClassification(text));
    std::string epa;
    if (ReadStringAttribute(element, "epaRegistrationNumber", epa))
        product->SetEPARegistrationNumber(epa);
    // Handed back still unattached. The caller adds it to the type it got through the reference
    // parameter, which is not null whenever the product is not null.
    return product;
}

// Product names the class the parent entity must have, so a reference under a parent of another
// class rejects the load. The details are not looked up, just their ERID is passed on, so this
// step does not need them to be loaded.
template <class Product>
void ReadProductDetailsRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                           const char* pattern)
{
    auto* product = dynamic_cast<Product*>(FindParentEntity(element, context.root));
    if (product == nullptr) {
        BDC_XMLLoader::Reject(context, stop, pattern, "Invalid \n");
        return;
    }
    BDC_ERID erid;
    if (BDC_ReadProductDetailsRefText(element, context, stop, pattern, erid))
        product->AddProductDetailsRef(erid);
}

// Null when the parent entity is not found or is no product details object; each caller decides
// whether that rejects the load.
BDC_ProductDetails* ParentDetails(const XMLPatternNode* element, BDC_XMLLoadContext& context)
{
    return dynamic_cast<BDC_ProductDetails*>(FindParentEntity(element, context.root));
}

// Shared by product type and seed type, which differ in pattern name and setter. A missing parent
// rejects the load here.
void ReadDetailsType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                     const char* pattern, OperationResult (BDC_ProductDetails::*set)(const DefinedTypeValue&))
{
    DefinedTypeValue value;
    ReadDefinedTypeValue(element, value);
    BDC_ProductDetails* details = ParentDetails(element, context);
    if (details == nullptr) {
        BDC_XMLLoader::Reject(context, stop, pattern, "Invalid \n");
        return;
    }
    (details->*set)(value);
}

// The task whose element encloses "Transport", counted in generations from
// the element; null when there is none.
BDC_TaskBase* TransportTask(const XMLPatternNode* element, BDC_XMLLoadContext& context, int generations)
{
    const XMLPatternNode* taskElement = nullptr;
    // Both the result and the pointer are tested, so an element nested less deeply than expected
    // gives null and no rejection.
    if (GetAncestor(element, generations, taskElement) != 0 || taskElement == nullptr)
        return nullptr;
    BDC_ERID erid;
    if (ReadERID(taskElement, erid) != BDC_ERIDText::Read)
        return nullptr;
    // An unknown ERID and an entity that is no task both give null.
    return dynamic_cast<BDC_TaskBase*>(context.root->FindEntity(erid));
}

// Finds the transport that ReadTransport set earlier, for handlers of elements nested in it.
// Interface is deduced from the getter, and the cast then leads to the concrete class that has the
// setters.
template <class Transport, class Interface>
Transport* TaskTransport(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                         OperationResult (BDC_TaskBase::*get)(Interface*&) const)
{
    // Three generations, one more than in ReadTransport: from a reference inside a transport
    // element the steps are the transport element, "Transport" and the task.
    BDC_TaskBase* task = TransportTask(element, context, 3);
    // Starts as null, so a getter that succeeds without setting a transport also leads to a null
    // result.
    Interface* transport = nullptr;
    if (task == nullptr || (task->*get)(transport) != BDC_SUCCESS)
        return nullptr;
    return dynamic_cast<Transport*>(transport);
}

template <class Transport>
void ReadTransport(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                   OperationResult (BDC_TaskBase::*set)(Transport*))
{
    // Two generations: the element's parent is "Transport" and the next one up is the task.
    BDC_TaskBase* task = TransportTask(element, context, 2);
    if (task == nullptr)
        return;
    // Made only once the task is known, so there is no object to dispose of when the task is
    // missing.
    auto* transport = new (std::nothrow) Transport();
    if (transport == nullptr)
        return;
    std::string note;
    // The note is optional and is set before the transport is handed to the task.
    if (ReadStringAttribute(element, "machineNote", note))
        transport->SetMachineNote(note);
    (task->*set)(transport);
}

}  // namespace

bool BDC_ReadProductDetailsRefText(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                                   const char* pattern, BDC_ERID& erid)
{
    BDC_UUID uuid;
    // The text has to parse as a UUID, from which the ERID is taken. The output parameter is
    // written on success only.
    if (!uuid.Parse(element->GetText())) {
        BDC_XMLLoader::Reject(context, stop, pattern, "Invalid ERID \n");
        return false;
    }
    erid = uuid.GetERID();
    return true;
}

void BDC_ReadFertilizerType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadProductType<BDC_FertilizerType>(element, context, stop, "XML_PATTERN_FERTILIZER_TYPE",
                                        "Invalid Fertilizer Type \n", &BDC_SetupRoot::AddFertilizerType);
}

void BDC_ReadChemicalType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadProductType<BDC_ChemicalType>(element, context, stop, "XML_PATTERN_CHEMICAL_TYPE", "Invalid ChemicalType \n",
                                      &BDC_SetupRoot::AddChemicalType);
}

// The chemical type must already be in the root. The finished chemical goes to that type and not
// to the root directly.
void BDC_ReadChemical(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    BDC_ChemicalType* type = nullptr;
    BDC_Pending<BDC_Chemical> chemical = ReadProduct<BDC_Chemical>(
        element, context, stop,
        {"XML_PATTERN_CHEMICAL", "chemicalTypeRef", "Invalid ChemicalType \n", "Invalid Chemical \n"}, type);
    if (chemical == nullptr)
        return;
    // Read here and not in ReadProduct, since fertilizers have no such attribute; without it the
    // chemical keeps its default.
    if (const char* text = BDC_AttributeText(element, "restrictedUse"))
        chemical->SetRestrictedUse(ParseBoolean(text));
    type->AddChemical(chemical.release());
}

// Everything a fertilizer reads is covered by ReadProduct, so what remains is to hand it to its
// type.
void BDC_ReadFertilizer(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    BDC_FertilizerType* type = nullptr;
    BDC_Pending<BDC_Fertilizer> fertilizer = ReadProduct<BDC_Fertilizer>(
        element, context, stop,
        {"XML_PATTERN_FERTILIZER", "fertilizerTypeRef", "Invalid Fertilizer Type \n", "Invalid Fertilizer \n"},
        type);
    if (fertilizer == nullptr)
        return;
    type->AddFertilizer(fertilizer.release());
}

void BDC_ReadChemicalProductDetailsRef(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                       std::int32_t* stop)
{
    ReadProductDetailsRef<BDC_Chemical>(element, context, stop, "XML_PATTERN_CHEMICAL_PRODUCT_DETAILS_REF");
}

void BDC_ReadFertilizerProductDetailsRef(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                         std::int32_t* stop)
{
    ReadProductDetailsRef<BDC_Fertilizer>(element, context, stop, "XML_PATTERN_FERTILIZER_PRODUCT_DETAILS_REF");
}

// Adds the details to the root with identity and state alone; the types and values follow from
// child elements, which find this object as their parent entity.
void BDC_ReadProductDetails(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    BDC_Pending<BDC_ProductDetails> details =
        BDC_ReadNamed<BDC_ProductDetails>(element, context, stop, "XML_PATTERN_PRODUCT_DETAILS", "Invalid \n");
    if (details == nullptr)
        return;
    ReadState(element, *details);
    context.root->AddProductDetails(details.release());
}

void BDC_ReadProductDetailsProductType(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                       std::int32_t* stop)
{
    ReadDetailsType(element, context, stop, "XML_PATTERN_PRODUCT_DETAILS_PRODUCT_TYPE",
                    &BDC_ProductDetails::SetProductDetailsProductType);
}

void BDC_ReadProductDetailsSeedType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadDetailsType(element, context, stop, "XML_PATTERN_PRODUCT_DETAILS_SEED_TYPE",
                    &BDC_ProductDetails::SetProductDetailsSeedType);
}

void BDC_ReadProductDetailsVariableValue(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                         std::int32_t* stop)
{
    VariableNumber value;
    // An unreadable number is skipped before the parent is looked up, so it never rejects the
    // load; a readable number without a parent does.
    if (ReadVariableNumber(element, value) != 0)
        return;
    BDC_ProductDetails* details = ParentDetails(element, context);
    if (details == nullptr) {
        BDC_XMLLoader::Reject(context, stop, "XML_PATTERN_PRODUCT_DETAILS_VARIABLE_VALUE", "Invalid \n");
        return;
    }
    details->SetVariableValue(value);
}

void BDC_ReadProductDetailsBooleanValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    const bool value = ParseBoolean(element->GetText());
    // The flag is stored as the number 1 or 0. Without a parent the value is dropped and the load
    // goes on, unlike the variable value above.
    if (BDC_ProductDetails* details = ParentDetails(element, context))
        details->SetBooleanValue(value ? 1 : 0);
}

void BDC_ReadProductTransport(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    ReadTransport<BDC_ProductTransport>(element, context, &BDC_TaskBase::SetProductTransport);
}

// Works on the transport already set on the task, so BDC_ReadProductTransport has to have run for
// the enclosing element.
void BDC_ReadProductTransportClass(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    auto* transport = TaskTransport<BDC_ProductTransport>(element, context, &BDC_TaskBase::GetProductTransport);
    if (transport == nullptr)
        return;
    DefinedTypeValue value;
    ReadDefinedTypeValue(element, value);
    transport->SetProductClass(value);
}

void BDC_ReadProductTransportRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    auto* transport = TaskTransport<BDC_ProductTransport>(element, context, &BDC_TaskBase::GetProductTransport);
    BDC_ERID erid;
    // The reference is read only when there is a transport to receive it; an unreadable one leaves
    // the transport as it was.
    if (transport != nullptr && ReadERIDRef(element, erid))
        transport->SetProductRef(erid);
}

void BDC_ReadOtherTransport(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    ReadTransport<BDC_OtherTransport>(element, context, &BDC_TaskBase::SetOtherTransport);
}

void BDC_ReadOtherTransportRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t*)
{
    // Naming BDC_OtherTransport makes the lookup give null for a transport of any other class.
    auto* transport = TaskTransport<BDC_OtherTransport>(element, context, &BDC_TaskBase::GetOtherTransport);
    BDC_ERID erid;
    if (transport != nullptr && ReadERIDRef(element, erid))
        transport->SetUserDefinedTypeInstanceRef(erid);
}
