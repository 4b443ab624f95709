#pragma once

#include <vector>

#include "BDC/BDC_CropVarietyInterface.hpp"
#include "BDC/BDC_DefaultLot.hpp"
#include "BDC/BDC_ProductDetailsRefList.hpp"

class BDC_SeedLot;

// A variety of one crop; it knows its crop by id, not as parent. Its brand is
// the component's brand reference. Owns its seed lots.
class BDC_CropVariety : public BDC_CropVarietyInterface {
public:
    BDC_CropVariety(const std::string& name, const BDC_ERID& erid);
    // Destroys its seed lots and leaves its crop's list, also when it is
    // deleted on its own (by its ERID) rather than through its crop.
    ~BDC_CropVariety() override;

    // The crop (by its id), the brand and the product details.
    void CollectReferences(BDC_InclusionList* list) override;
    // The brand, then the product details; 4 when one fails.
    OperationResult ResolveReferences() override;

    OperationResult GetSeedLotIDs(std::vector<BDC_SeedLotIDS>& list) const override;
    OperationResult GetSeedLot(const BDC_ERID& erid, BDC_SeedLotInterface*& lot) const override;
    OperationResult NewSeedLot(BDC_ERID& erid) override;
    OperationResult GetDefaultLot(BDC_LotBaseInterface*& lot) override;
    OperationResult GetTreated(bool& treated) const override;
    OperationResult SetTreated(bool treated) override;
    OperationResult GetGMO(bool& gmo) const override;
    OperationResult SetGMO(bool gmo) override;
    OperationResult GetTreatmentComment(std::string* comment) const override;
    OperationResult SetTreatmentComment(const std::string& comment) override;
    // 4 unless the ERID names a seed lot of this variety.
    OperationResult DeleteSeedLot(const BDC_ERID& erid) override;
    std::uint32_t GetCropId() const override { return m_cropId; }
    OperationResult AddProductDetailsRef(const BDC_ERID& erid) override;
    OperationResult RemoveProductDetailsRef(const BDC_ERID& erid) override;
    OperationResult GetProductDetailsRefs(std::vector<BDC_EntityReference*>& list) const override;

    void SetCropId(std::uint32_t cropId) { m_cropId = cropId; }
    void SetDefaultLotPresent() { m_defaultLotPresent = true; }
    bool HasDefaultLot() const { return m_defaultLotPresent; }
    OperationResult SetRefID(std::int32_t refID);
    OperationResult GetRefID(std::int32_t& refID) const;
    // 5 for null; else appended and registered.
    OperationResult AddSeedLot(BDC_SeedLot* lot);
    // Takes the lot out of the list without destroying it.
    void RemoveSeedLot(BDC_SeedLot* lot);
    const std::vector<BDC_SeedLot*>& SeedLots() const { return m_seedLots; }

    // "CropVariety" inside its crop's element.
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    std::vector<BDC_SeedLot*> m_seedLots;
    bool m_defaultLotPresent = false;
    BDC_DefaultLot m_defaultLot;
    bool m_treated = false;
    bool m_gmo = false;
    std::string m_treatmentComment;
    std::uint32_t m_cropId = 0;
    std::int32_t m_refID = -1;
    BDC_ProductDetailsRefList m_productDetailsRefs;
};
