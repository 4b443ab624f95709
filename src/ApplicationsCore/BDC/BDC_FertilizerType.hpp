#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_NameIDPair.hpp"
#include "BDC/BDC_ProductType.hpp"

class BDC_Fertilizer;
class BDC_FertilizerInterface;
class BDC_InclusionList;
class QBXMLWRTRElement;

// A fertilizer type of the root's list; owns its fertilizers.
class BDC_FertilizerType : public BDC_ProductType {
public:
    BDC_FertilizerType(const std::string& name, const BDC_ERID& erid);
    ~BDC_FertilizerType() override;

    // Names sorted byte-wise.
    OperationResult GetFertilizerList(std::vector<BDC_NameIDPair>& list) const;
    OperationResult SetRefAttributeID(std::int32_t refID);
    OperationResult GetRefAttributeID(std::int32_t& refID) const;
    // The root's entity with the ERID (null when of another kind); 4 when none.
    OperationResult GetFertilizer(const BDC_ERID& erid, BDC_FertilizerInterface*& product) const;
    // Appends and registers; 5 for null.
    OperationResult AddFertilizer(BDC_Fertilizer* product);
    // A fresh ERID into erid, then the new fertilizer added; 1 when it cannot be made.
    OperationResult NewFertilizer(const std::string& name, BDC_ERID& erid);
    void RemoveFertilizer(BDC_Fertilizer* product);
    // The root's fertilizer with the ERID (of any type); 4 when it is none.
    OperationResult DeleteFertilizer(const BDC_ERID& erid);
    const std::vector<BDC_Fertilizer*>& Products() const { return m_products; }

    // "FertilizerType" below "Setup".
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    std::vector<BDC_Fertilizer*> m_products;
    std::int32_t m_refAttributeID = -1;
};
