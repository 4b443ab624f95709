#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_NameIDPair.hpp"
#include "BDC/BDC_ProductType.hpp"

class BDC_Chemical;
class BDC_ChemicalInterface;
class BDC_InclusionList;
class QBXMLWRTRElement;

// A chemical type of the root's list; owns its chemicals.
class BDC_ChemicalType : public BDC_ProductType {
public:
    BDC_ChemicalType(const std::string& name, const BDC_ERID& erid);
    ~BDC_ChemicalType() override;

    // Names sorted byte-wise.
    OperationResult GetChemicalList(std::vector<BDC_NameIDPair>& list) const;
    OperationResult SetRefAttributeID(std::int32_t refID);
    OperationResult GetRefAttributeID(std::int32_t& refID) const;
    // The root's entity with the ERID (null when of another kind); 4 when none.
    OperationResult GetChemical(const BDC_ERID& erid, BDC_ChemicalInterface*& product) const;
    // Appends and registers; 5 for null.
    OperationResult AddChemical(BDC_Chemical* product);
    // A fresh ERID into erid, then the new chemical added; 1 when it cannot be made.
    OperationResult NewChemical(const std::string& name, BDC_ERID& erid);
    void RemoveChemical(BDC_Chemical* product);
    // The root's chemical with the ERID (of any type); 4 when it is none.
    OperationResult DeleteChemical(const BDC_ERID& erid);
    const std::vector<BDC_Chemical*>& Products() const { return m_products; }

    // "ChemicalType" below "Setup".
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    std::vector<BDC_Chemical*> m_products;
    std::int32_t m_refAttributeID = -1;
};
