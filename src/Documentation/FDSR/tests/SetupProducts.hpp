/*
 * Builds test records in the setup root and in a spatial catalog, and hands back the ids that
 * later calls take as references. Work runs from the general to the particular: a chemical type
 * before its chemicals, a crop before its varieties, products before the mixes and prescriptions
 * that refer to them. Setup records go into the one root from BDC_SetupRoot::GetStatic, so callers
 * share them, while the catalog is passed in. Checks use EXPECT, which records a failure and
 * carries on, so a helper can still return an id that no successful call filled.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_Crop.hpp"
#include "BDC/BDC_CropVarietyInterface.hpp"
#include "BDC/BDC_FertilizerType.hpp"
#include "BDC/BDC_ProductMixComponent.hpp"
#include "BDC/BDC_ProductMixTemplateInterface.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SpatialCatalog/PrescriptionSpatialData.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "SpatialCatalog/SpatialCatalogPatterns.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

// Products, crops and prescriptions as the operator's setup data and the
// field's spatial catalog hold them, made for the documentation objects to
// find.
namespace fdsrtest {

inline BDC_SetupRoot& Setup() { return *BDC_SetupRoot::GetStatic(); }

inline VariableNumber Number(std::uint32_t representation, const char* unit, double value)
{
    VariableNumber n;
    EXPECT_EQ(n.SetValueWithUnitId(representation, unit, value), SC_SUCCESS) << representation << " " << unit;
    return n;
}

inline double InUnit(const VariableNumber& n, const char* unit)
{
    // If the conversion fails without writing, the caller gets -1.0, which cannot pass for an
    // expected zero or positive rate.
    double value = -1.0;
    EXPECT_EQ(n.GetValueInUnit(&value, unit), SC_SUCCESS) << unit;
    return value;
}

inline BDC_ERID NewChemicalType(const std::string& name)
{
    BDC_ERID type;
    EXPECT_EQ(Setup().NewChemicalType(name, type), 0u);
    return type;
}

inline BDC_ERID NewChemical(const BDC_ERID& type, const std::string& name)
{
    BDC_ChemicalType* found = nullptr;
    BDC_ERID chemical;
    EXPECT_EQ(Setup().GetChemicalType(type, found), 0u);
    // EXPECT does not stop the function, so a failed lookup still gets here and the pointer must
    // be tested before use.
    if (found != nullptr) {
        EXPECT_EQ(found->NewChemical(name, chemical), 0u);
    }
    return chemical;
}

// Unlike NewChemical, this requests a new type on every call; typeName is not a lookup of an
// existing one.
inline BDC_ERID NewFertilizer(const std::string& typeName, const std::string& name)
{
    BDC_ERID type;
    BDC_ERID fertilizer;
    EXPECT_EQ(Setup().NewFertilizerType(typeName, type), 0u);
    BDC_FertilizerType* found = nullptr;
    EXPECT_EQ(Setup().GetFertilizerType(type, found), 0u);
    if (found != nullptr) {
        EXPECT_EQ(found->NewFertilizer(name, fertilizer), 0u);
    }
    return fertilizer;
}

inline BDC_ERID NewCarrier(const std::string& name)
{
    BDC_ERID carrier;
    EXPECT_EQ(Setup().NewCarrier(name, carrier), 0u);
    return carrier;
}

// With carrier left out, a part counts as a product that is not the carrier.
struct MixPart {
    BDC_ERID product;
    double litresPerAcre;
    bool carrier = false;
};

// A tank mix template of the parts in order, with its base (carrier) rate.
inline BDC_ERID NewMixTemplate(const std::string& name, const std::vector<MixPart>& parts, double baseLitresPerAcre)
{
    BDC_ERID erid;
    EXPECT_EQ(Setup().NewProductMixTemplate(name, erid), 0u);
    BDC_ProductMixTemplateInterface* mix = nullptr;
    EXPECT_EQ(Setup().GetProductMixTemplate(erid, mix), 0u);
    if (mix == nullptr)
        return erid;
    for (const MixPart& part : parts)
        mix->AddComponent(new BDC_ProductMixComponent(part.product, Number(31, "l1ac-1", part.litresPerAcre),
                                                      part.carrier));
    // The base rate is passed on as given, not summed from the parts: parts of 2 and 3 with a base
    // of 10 set 10.
    mix->SetSolutionRate(Number(31, "l1ac-1", baseLitresPerAcre));
    return erid;
}

inline BDC_ERID NewBrand(const std::string& name)
{
    BDC_ERID brand;
    EXPECT_EQ(Setup().NewBrand(name, brand), 0u);
    return brand;
}

// The caller picks the id, and NewVariety later finds the crop by that same number.
inline void NewCrop(const std::string& name, std::uint32_t id) { EXPECT_EQ(Setup().AddCrop(new BDC_Crop(name, id)), 0u); }

inline BDC_ERID NewVariety(std::uint32_t cropId, const std::string& name, const BDC_ERID& brand)
{
    BDC_CropInterface* crop = nullptr;
    BDC_ERID erid;
    EXPECT_EQ(Setup().GetCrop(cropId, crop), 0u);
    if (crop == nullptr)
        return erid;
    EXPECT_EQ(crop->NewVariety(name, erid), 0u);
    BDC_CropVarietyInterface* variety = nullptr;
    EXPECT_EQ(crop->GetVariety(erid, variety), 0u);
    // An undefined brand skips the reference, which allows a variety without a brand.
    if (variety != nullptr && !brand.IsUndefined())
        variety->SetBrandRef(brand);
    return erid;
}

// A prescription map of the catalog under the key (a field, or the key of
// prescriptions that belong to no field), with its product, the
// representation of its rates and its rate unit.
inline void AddPrescription(SpatialCatalogSystem& catalog, const BDC_ERID& key, const BDC_ERID& id,
                            const std::string& name, const BDC_ERID& product, std::uint32_t representation,
                            const char* rateUnit, double minimumRate = 0.0)
{
    std::unique_ptr<SpatialData> created = CreateSpatialData(ITEM_TYPE_PRESCRIPTION, 0);
    // The cast is unchecked and relies on the item type requested above. The pointer only borrows
    // the object that created owns.
    auto* prescription = static_cast<PrescriptionSpatialData*>(created.get());
    prescription->erid = id;
    prescription->fieldId = key;
    prescription->name = name;
    prescription->cropInputRef = product;
    prescription->representation = RepresentationManager::GetManager()->FindRepresentation(representation);
    prescription->sourceUnit = UnitSystemManager::GetManager()->FindUnitOfMeasure(rateUnit);
    prescription->targetUnit = prescription->sourceUnit;
    // Zero means no minimum is set. Other values are taken in l1ha-1 whatever rateUnit says, so
    // 5.0 beside a per-acre rate unit is still 5 per hectare.
    if (minimumRate != 0.0)
        prescription->minimumRate = Number(31, "l1ha-1", minimumRate);
    catalog.Lock();
    // The fields are filled beforehand because this call may take the object out of created.
    // Success is 1 here, not 0 as in the setup calls. An ASSERT would return on failure and leave
    // the catalog locked.
    EXPECT_EQ(catalog.GeneralAddData(key, created, ITEM_TYPE_PRESCRIPTION), 1u);
    catalog.Unlock();
}

}  // namespace fdsrtest
