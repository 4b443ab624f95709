#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BDC/BDC_CropInputComponent.hpp"
#include "BDC/BDC_SeedLotIDS.hpp"

class BDC_LotBaseInterface;
class BDC_SeedLotInterface;

class BDC_CropVarietyInterface : public BDC_CropInputComponent {
public:
    using BDC_CropInputComponent::BDC_CropInputComponent;
    // 4 without lots; else appends one entry per lot (the list is not cleared).
    virtual OperationResult GetSeedLotIDs(std::vector<BDC_SeedLotIDS>& list) const = 0;
    // The root's entity as a seed lot (null when of another kind); 4 when none.
    virtual OperationResult GetSeedLot(const BDC_ERID& erid, BDC_SeedLotInterface*& lot) const = 0;
    virtual OperationResult NewSeedLot(BDC_ERID& erid) = 0;
    // 4 unless a default lot was read for the variety.
    virtual OperationResult GetDefaultLot(BDC_LotBaseInterface*& lot) = 0;
    virtual OperationResult GetTreated(bool& treated) const = 0;
    virtual OperationResult SetTreated(bool treated) = 0;
    virtual OperationResult GetGMO(bool& gmo) const = 0;
    virtual OperationResult SetGMO(bool gmo) = 0;
    virtual OperationResult GetTreatmentComment(std::string* comment) const = 0;
    virtual OperationResult SetTreatmentComment(const std::string& comment) = 0;
    virtual OperationResult DeleteSeedLot(const BDC_ERID& erid) = 0;
    virtual std::uint32_t GetCropId() const = 0;
    virtual OperationResult AddProductDetailsRef(const BDC_ERID& erid) = 0;
    virtual OperationResult RemoveProductDetailsRef(const BDC_ERID& erid) = 0;
    virtual OperationResult GetProductDetailsRefs(std::vector<BDC_EntityReference*>& list) const = 0;
};
