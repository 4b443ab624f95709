/*
 * Turns the crop part of a setup file into entities: crops, varieties, seed lots and the weights
 * of lots. Each handler gets one element, finds the object it belongs to by climbing to an
 * ancestor and looking up that ancestor's id or ERID in context.root, then calls a setter or adds
 * a new object. Parents therefore have to be handled before their children. A problem found here
 * goes to BDC_XMLLoader::Reject with the pattern name and a text, and the handler returns. Shared
 * helpers do the climbing, while the small handlers supply the texts and the setter.
 */
#include "BDC/BDC_CropPatterns.hpp"

#include <new>

#include "BDC/BDC_Crop.hpp"
#include "BDC/BDC_CropVariety.hpp"
#include "BDC/BDC_ProductPatterns.hpp"
#include "BDC/BDC_SeedLot.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLLoaderEntity.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

namespace {

// The texts are given by the caller so that each element keeps its own wording. Callers fill the
// fields by position, and as all are const char*, changing their order would mix up the messages
// without a compile error.
struct CropValueTexts {
    const char* pattern;
    const char* noParent;
    const char* noId;
    const char* noCrop;
    const char* badValue;
};

// A variable-number child of "Crop", handed to the crop's setter.
void ReadCropValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                   const CropValueTexts& texts, OperationResult (BDC_Crop::*set)(const VariableNumber&))
{
    // The value element does not say which crop it is for; the "id" of the element above it does.
    const XMLPatternNode* cropElement = element->GetParent();
    if (cropElement == nullptr) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noParent);
        return;
    }
    std::uint32_t id = 0;
    if (!ReadIdAttribute(cropElement, "id", id)) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noId);
        return;
    }
    BDC_CropInterface* found = nullptr;
    // The interface pointer is looked at only after GetCrop succeeds. The cast is needed because
    // the setter is a pointer to a member of BDC_Crop, not of the interface. An unknown id and a
    // crop of another class both end in noCrop.
    auto* crop = context.root->GetCrop(id, found) == BDC_SUCCESS ? dynamic_cast<BDC_Crop*>(found) : nullptr;
    if (crop == nullptr) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noCrop);
        return;
    }
    // Parsed before the setter is called, so a bad number leaves the crop's value as it was.
    VariableNumber value;
    if (ReadVariableNumber(element, value) != 0) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.badValue);
        return;
    }
    (crop->*set)(value);
}

// Texts for EnclosingEntity, one for each way the climb can fail, in the order of the checks.
struct EnclosingTexts {
    const char* pattern;
    const char* noParent;
    const char* noERID;
    const char* wrongKind;
};

// The entity of the given kind that the ancestor (generations up) names by
// its "erid"; null (and the load abandoned) when there is none.
template <class T>
T* EnclosingEntity(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop, int generations,
                   const EnclosingTexts& texts)
{
    // Generation 1 is the element directly above. A seed lot finds its variety with 1, whereas a
    // weight value of a default lot needs 3: SeedWeight, DefaultLot, CropVariety.
    const XMLPatternNode* ancestor = nullptr;
    if (GetAncestor(element, generations, ancestor) != BDC_SUCCESS || ancestor == nullptr) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noParent);
        return nullptr;
    }
    BDC_ERID erid;
    // Anything but Read is refused, since without an ERID there is nothing to look up. Compare
    // brandRef in BDC_ReadCropVariety, where only Malformed is refused.
    if (ReadERID(ancestor, erid) != BDC_ERIDText::Read) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noERID);
        return nullptr;
    }
    // A null from the lookup stays null through the cast, so an ERID nobody registered and an ERID
    // of another kind of entity both report wrongKind.
    auto* entity = dynamic_cast<T*>(context.root->FindEntity(erid));
    if (entity == nullptr)
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.wrongKind);
    return entity;
}

// Holds two texts about the default lot: noDefaultLot is for a missing element two levels up,
// noLot for a variety that has no default lot, or no seed weight in it, to offer.
struct DefaultWeightTexts {
    const char* pattern;
    const char* noSeedWeight;
    const char* noDefaultLot;
    const char* noVariety;
    const char* noERID;
    const char* notVariety;
    const char* noLot;
    const char* badValue;
};

// Sets one figure of a variety's default lot. The default lot is reached through its variety, not
// by an ERID of its own, so the path is value, SeedWeight, DefaultLot, CropVariety, and then back
// down through GetDefaultLot and GetSeedWeight to the object the setter works on.
void ReadDefaultWeight(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                       const DefaultWeightTexts& texts,
                       OperationResult (BDC_SeedWeight::*set)(const VariableNumber&))
{
    const XMLPatternNode* above = nullptr;
    // The first two levels are tested only for being there, so that each missing level gets its
    // own text. Their element names are not compared and the pointer is not used afterwards.
    if (GetAncestor(element, 1, above) != BDC_SUCCESS) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noSeedWeight);
        return;
    }
    if (GetAncestor(element, 2, above) != BDC_SUCCESS) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noDefaultLot);
        return;
    }
    auto* variety = EnclosingEntity<BDC_CropVariety>(element, context, stop, 3,
                                                     {texts.pattern, texts.noVariety, texts.noERID, texts.notVariety});
    // EnclosingEntity has already rejected the element; rejecting again would report the same
    // problem twice.
    if (variety == nullptr)
        return;
    BDC_LotBaseInterface* lot = nullptr;
    BDC_SeedWeight* weight = nullptr;
    // GetDefaultLot succeeds only once the variety's default lot is marked present, which
    // BDC_ReadDefaultLot does, so that handler has to run first. The order of the two calls
    // matters too: lot is still null if the first one fails, and the || then keeps it from being
    // used.
    if (variety->GetDefaultLot(lot) != BDC_SUCCESS || lot->GetSeedWeight(weight) != BDC_SUCCESS) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noLot);
        return;
    }
    VariableNumber value;
    if (ReadVariableNumber(element, value) != 0) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.badValue);
        return;
    }
    (weight->*set)(value);
}

// Shorter than DefaultWeightTexts, as a seed lot has an ERID of its own and the climb ends one
// level earlier.
struct SeedLotWeightTexts {
    const char* pattern;
    const char* noSeedWeight;
    const char* noSeedLot;
    const char* noERID;
    const char* notSeedLot;
    const char* badValue;
};

// Sets one figure of a numbered-by-ERID seed lot. The path is value, SeedWeight, SeedLot, so the
// lot is two generations up and the variety plays no part in the lookup.
void ReadSeedLotWeight(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                       const SeedLotWeightTexts& texts,
                       OperationResult (BDC_SeedWeight::*set)(const VariableNumber&))
{
    const XMLPatternNode* above = nullptr;
    if (GetAncestor(element, 1, above) != BDC_SUCCESS) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noSeedWeight);
        return;
    }
    auto* lot = EnclosingEntity<BDC_SeedLot>(element, context, stop, 2,
                                             {texts.pattern, texts.noSeedLot, texts.noERID, texts.notSeedLot});
    if (lot == nullptr)
        return;
    VariableNumber value;
    if (ReadVariableNumber(element, value) != 0) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.badValue);
        return;
    }
    BDC_SeedWeight* weight = nullptr;
    lot->GetSeedWeight(weight);
    (weight->*set)(value);
}

}  // namespace

// Builds a crop, fills it from the attributes and gives it to the root as the last step. Until
// release() the crop belongs to the BDC_Pending, so a return on a bad version leaves without
// AddCrop having run.
void BDC_ReadCrop(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_CROP";
    // -1 when absent; read so that every id the writer writes reads back.
    std::uint32_t id = 0xFFFFFFFF;
    ReadIdAttribute(element, "id", id);
    std::string name;
    // The result is not looked at, so a crop without a name is not rejected here.
    ReadStringAttribute(element, "name", name);
    BDC_Pending<BDC_Crop> crop(new (std::nothrow) BDC_Crop(name, id));
    if (crop == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Crop \n");
        return;
    }
    if (!ReadVersion(element, *crop)) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid ERID \n");
        return;
    }
    // Without the attribute the setter is not called and the crop keeps the state its constructor
    // gave it.
    if (const char* text = BDC_AttributeText(element, "active"))
        crop->SetActive(ParseBoolean(text));
    std::int32_t legacyId = -1;
    // An absent attribute leaves the crop's own legacy id alone instead of storing the -1 above.
    if (ReadIntAttribute(element, "legacyId", legacyId))
        crop->SetLegacyId(legacyId);
    context.root->AddCrop(crop.release());
}

// The handlers of single crop values, from here to BDC_ReadMaximumYield, differ only in pattern
// name, texts and setter. A check added to ReadCropValue reaches all of them.
void BDC_ReadCropWeight(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadCropValue(element, context, stop,
                  {"XML_PATTERN_CROP_WEIGHT", "Invalid Crop Parent\n", "Invalid Crop ID \n", "Invalid Crop \n",
                   "Invalid Variable Num Value \n"},
                  &BDC_Crop::SetCropWeight);
}

void BDC_ReadPayableMoisture(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadCropValue(element, context, stop,
                  {"XML_PATTERN_PAYABLE_MOISTURE", "Invalid Crop Parent \n", "Invalid Crop ID \n", "Invalid Crop \n",
                   "Invalid VariableNumValue \n"},
                  &BDC_Crop::SetStandardPayableMoisture);
}

// Minimum and maximum come from separate elements and are not compared with each other here, so
// neither needs the other to have been read.
void BDC_ReadMinimumMoisture(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadCropValue(element, context, stop,
                  {"XML_PATTERN_MINIMUM_MOISTURE", "Invalid Crop parent \n", "Invalid Crop ID \n", "Invalid Crop \n",
                   "Invalid Variable Number \n"},
                  &BDC_Crop::SetMinimumMoisture);
}

void BDC_ReadMaximumMoisture(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadCropValue(element, context, stop,
                  {"XML_PATTERN_MAXIMUM_MOISTURE", "Invalid Crop parent \n", "Invalid Crop ID \n", "Invalid Crop \n",
                   "Invalid Varible Number \n"},
                  &BDC_Crop::SetMaximumMoisture);
}

void BDC_ReadMinimumYield(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadCropValue(element, context, stop,
                  {"XML_PATTERN_MINIMUM_YIELD", "Invalid Crop parent \n", "Invalid Crop ID \n", "Invalid Crop \n",
                   "Invalid Variable Num Value \n"},
                  &BDC_Crop::SetMinimumYield);
}

void BDC_ReadMaximumYield(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadCropValue(element, context, stop,
                  {"XML_PATTERN_MAXIMUM_YIELD", "Invalid Crop parent \n", "Invalid Crop ID \n", "Invalid Crop \n",
                   "Invalid Variable Number \n"},
                  &BDC_Crop::SetMaximumYield);
}

// Builds a variety from its attributes, then finds the crop above it and hands the variety over.
// The crop is found by its numeric "id", not by an ERID as entities further down are, so a Crop
// element without an id cannot take varieties.
void BDC_ReadCropVariety(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_CROP_VARIETY";
    BDC_Pending<BDC_CropVariety> variety =
        BDC_ReadNamed<BDC_CropVariety>(element, context, stop, kPattern, "Invalid Crop Variety \n");
    // BDC_ReadNamed was given the pattern and the text to report with, so a null only ends the
    // handler.
    if (variety == nullptr)
        return;
    ReadState(element, *variety);
    BDC_ERID brand;
    const BDC_ERIDText brandText = BDC_ReadERIDAttribute(element, "brandRef", brand);
    // A brand is optional: with no brandRef the variety is still loaded, and only a text that is
    // there but cannot be read stops it.
    if (brandText == BDC_ERIDText::Malformed) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid ERID \n");
        return;
    }
    // Stores the reference only. The brand is looked up later, in
    // BDC_CropVariety::ResolveReferences, so it need not have been loaded yet.
    if (brandText == BDC_ERIDText::Read)
        variety->SetBrandRef(brand);
    // The writer leaves out a refID of -1, so absence and -1 mean the same in the file.
    std::int32_t refID = -1;
    if (ReadIntAttribute(element, "refID", refID))
        variety->SetRefID(refID);
    // As with GMO below, an absent attribute means no call to the setter, and the variety keeps
    // its initial flag.
    if (const char* text = BDC_AttributeText(element, "treated"))
        variety->SetTreated(ParseBoolean(text));
    if (const char* text = BDC_AttributeText(element, "GMO"))
        variety->SetGMO(ParseBoolean(text));
    const XMLPatternNode* cropElement = element->GetParent();
    if (cropElement == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Crop Parent\n");
        return;
    }
    std::uint32_t id = 0;
    if (!ReadIdAttribute(cropElement, "id", id)) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Crop ID\n");
        return;
    }
    // The variety's destructor uses this id to find the crop it must be removed from, so it is set
    // before the variety joins one.
    variety->SetCropId(id);
    BDC_CropInterface* crop = nullptr;
    if (context.root->GetCrop(id, crop) != BDC_SUCCESS || crop == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Crop \n");
        return;
    }
    // The crop takes over the variety here; nothing after this line may reject and drop it.
    crop->AddVariety(variety.release());
}

// Creates no object. The default lot is a member of the variety and this only marks it as present,
// which the handlers of the default weights rely on.
void BDC_ReadDefaultLot(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    auto* variety = EnclosingEntity<BDC_CropVariety>(element, context, stop, 1,
                                                     {"XML_PATTERN_DEFAULT_LOT", "Invalid Crop Variety Parent\n",
                                                      "Invalid Crop Variety ERID\n", "Invalid Crop Variety \n"});
    if (variety != nullptr)
        variety->SetDefaultLotPresent();
}

// Builds a lot and adds it to the variety directly above. AddSeedLot also registers the lot with
// the root, and that is how the handlers of its weights find it by ERID afterwards.
void BDC_ReadSeedLot(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_SEED_LOT";
    BDC_ERID erid;
    std::string name;
    // The name is read along with the ERID but not used: a lot is built from the ERID alone.
    if (!BDC_ReadNewIdentity(element, context, stop, kPattern, erid, name))
        return;
    BDC_Pending<BDC_SeedLot> lot(new (std::nothrow) BDC_SeedLot(erid));
    if (lot == nullptr)
        return;
    if (!ReadVersion(element, *lot)) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid ERID \n");
        return;
    }
    auto* variety =
        EnclosingEntity<BDC_CropVariety>(element, context, stop, 1,
                                         {kPattern, "Invalid Crop Variety Parent \n", "Invalid Crop Variety ERID \n",
                                          "Invalid Crop Variety \n"});
    // With no variety the element has already been rejected, and the lot stays with the
    // BDC_Pending.
    if (variety != nullptr)
        variety->AddSeedLot(lot.release());
}

// The comment is the text inside the element, not an attribute, and replaces the one the variety
// had.
void BDC_ReadTreatmentComment(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    auto* variety = EnclosingEntity<BDC_CropVariety>(
        element, context, stop, 1,
        {"XML_PATTERN_TREATMENT_COMMENT", "Invalid Crop Variety parent \n", "Invalid Crop Variety ERID \n",
         "Invalid Crop Variety \n"});
    if (variety != nullptr)
        variety->SetTreatmentComment(element->GetText());
}

void BDC_ReadVarietyProductDetailsRef(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                      std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_CROP_VARIETY_PRODUCT_DETAILS";
    // Goes through FindParentEntity instead of EnclosingEntity, so one text covers a parent that
    // is not found and a parent that is no variety.
    auto* variety = dynamic_cast<BDC_CropVariety*>(FindParentEntity(element, context.root));
    if (variety == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid \n");
        return;
    }
    BDC_ERID erid;
    // Only the ERID is kept now. The product details are looked up when the variety resolves its
    // references, and may come later in the file.
    if (BDC_ReadProductDetailsRefText(element, context, stop, kPattern, erid))
        variety->AddProductDetailsRef(erid);
}

// Of the two default-lot texts passed here, the first is for a missing element two levels up and
// the second for a variety whose default lot is not present.
void BDC_ReadDefaultSeedsPerContainer(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadDefaultWeight(element, context, stop,
                      {"XML_PATTERN_DEFAULT_SEEDS_PER_CONTAINER", "Invalid Seed weight \n", "Invalid Default Lot \n",
                       "Invalid Crop Variety Parent \n", "Invalid Crop Variety ERID \n", "Invalid Crop Variety \n",
                       "Invalid Default Lot \n", "Invalid Varible number Value \n"},
                      &BDC_SeedWeight::SetSeedsPerContainer);
}

void BDC_ReadDefaultSeedsPerWeight(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadDefaultWeight(element, context, stop,
                      {"XML_PATTERN_DEFAULT_SEEDS_PER_WEIGHT", "Invalid Seed weight \n", "Invalid Default Lot \n",
                       "Invalid Crop Variety Parent \n", "Invalid Crop Variety ERID \n", "Invalid Crop Variety \n",
                       "Invalid Default lot \n", "Invalid Variable Num \n"},
                      &BDC_SeedWeight::SetSeedsPerWeight);
}

void BDC_ReadDefaultWeightPerContainer(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                       std::int32_t* stop)
{
    ReadDefaultWeight(element, context, stop,
                      {"XML_PATTERN_DEFAULT_WEIGHT_PER_CONTAINER", "Invalid SeedWeight \n", "Invalid DefaultLot \n",
                       "Invalid Crop Variety Parent \n", "Invalid Crop Variety ERID\n", "Invalid Crop Variety \n",
                       "Invalid DefaultLot \n", "Invalid Varible Num Value \n"},
                      &BDC_SeedWeight::SetWeightPerContainer);
}

void BDC_ReadDefaultWeightPer1000Seed(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadDefaultWeight(element, context, stop,
                      {"XML_PATTERN_DEFAULT_WEIGHT_PER_1000_SEED", "Invalid SeedWeight \n", "Invalid DefaultLot \n",
                       "Invalid Crop variety Parent \n", "Invalid Crop variety ERID \n", "Invalid Crop variety \n",
                       "Invalid DefaultLot \n", "Invalid Varible Num Value \n"},
                      &BDC_SeedWeight::SetWeightPer1000Seed);
}

// The handlers from here on use the same BDC_SeedWeight setters as those of the default lot; only
// the way to the weight object differs.
void BDC_ReadSeedLotSeedsPerContainer(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadSeedLotWeight(element, context, stop,
                      {"XML_PATTERN_SEEDLOT_SEEDS_PER_CONTAINER", "Invalid SeedWeight parent \n",
                       "Invalid SeedLot parent \n", "Invalid SeedLot ERID\n", "Invalid SeedLot \n",
                       "Invalid Variable Num \n"},
                      &BDC_SeedWeight::SetSeedsPerContainer);
}

void BDC_ReadSeedLotSeedsPerWeight(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadSeedLotWeight(element, context, stop,
                      {"XML_PATTERN_SEEDLOT_SEEDS_PER_WEIGHT", "Invalid DefinedTypeValue \n",
                       "Invalid SeedLot Parent \n", "Invalid SeedLot ERID \n", "Invalid SeedLot \n",
                       "Invalid Variable Num \n"},
                      &BDC_SeedWeight::SetSeedsPerWeight);
}

void BDC_ReadSeedLotWeightPerContainer(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                       std::int32_t* stop)
{
    ReadSeedLotWeight(element, context, stop,
                      {"XML_PATTERN_SEEDLOT_WEIGHT_PER_CONTAINER", "Invalid SeedWeight Parent \n",
                       "Invalid SeedLot Parent \n", "Invalid SeedLot ERID \n", "Invalid SeedLot \n",
                       "Invalid Variable Number \n"},
                      &BDC_SeedWeight::SetWeightPerContainer);
}

// Like its neighbours it depends on BDC_ReadSeedLot having added the lot, since the lookup goes
// through the root.
void BDC_ReadSeedLotWeightPer1000Seed(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadSeedLotWeight(element, context, stop,
                      {"XML_PATTERN_SEEDLOT_WEIGHT_PER_1000_SEED", "Invalid Seed Weight Parent \n",
                       "Invalid SeedLot Parent\n", "Invalid SeedLot ERID \n", "Invalid SeedLot \n",
                       "Invalid Variable Number \n"},
                      &BDC_SeedWeight::SetWeightPer1000Seed);
}
