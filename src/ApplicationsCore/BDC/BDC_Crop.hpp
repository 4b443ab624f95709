#pragma once

#include "BDC/BDC_CropInterface.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class BDC_InclusionList;

// A crop, named by its 32-bit id; owns its varieties.
class BDC_Crop : public BDC_CropInterface {
public:
    BDC_Crop(const std::string& name, std::uint32_t id);
    ~BDC_Crop() override;

    std::uint32_t GetNumberQualifier() const override { return 0; }
    OperationResult NewVariety(const std::string& name, BDC_ERID& erid) override;
    OperationResult AddVariety(BDC_CropVariety* variety) override;
    // 4 unless the ERID names a variety of this crop; its seed lots go first.
    OperationResult DeleteVariety(const BDC_ERID& erid) override;
    OperationResult GetMinimumMoisture(VariableNumber& value) const override;
    OperationResult SetMinimumMoisture(const VariableNumber& value) override;
    OperationResult GetMaximumMoisture(VariableNumber& value) const override;
    OperationResult SetMaximumMoisture(const VariableNumber& value) override;
    OperationResult GetMinimumYield(VariableNumber& value) const override;
    OperationResult SetMinimumYield(const VariableNumber& value) override;
    OperationResult GetMaximumYield(VariableNumber& value) const override;
    OperationResult SetMaximumYield(const VariableNumber& value) override;
    bool GetAuxiliaryFlag() const override { return m_auxiliaryFlag; }
    OperationResult SetAuxiliaryFlag(bool flag) override;
    OperationResult GetVarietyList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetVariety(const BDC_ERID& erid, BDC_CropVarietyInterface*& variety) const override;
    // One pair per brand name; 0 when the last variety naming a known entity
    // named a brand.
    OperationResult GetVarietyBrandList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetVarietiesOfBrand(const BDC_ERID& brand, std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetCropWeight(VariableNumber& value) const override;
    OperationResult SetCropWeight(const VariableNumber& value) override;
    OperationResult GetStandardPayableMoisture(VariableNumber& value) const override;
    OperationResult SetStandardPayableMoisture(const VariableNumber& value) override;
    OperationResult GetLegacyId(std::int32_t& legacyId) const override;
    // No stamp.
    void SetLegacyId(std::int32_t legacyId) { m_legacyId = legacyId; }

    // Takes the variety out of the list without destroying it.
    void RemoveVariety(BDC_CropVariety* variety);
    const std::vector<BDC_CropVariety*>& Varieties() const { return m_varieties; }

    // "Crop" inside "Products"; the inclusion test is the caller's.
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    OperationResult SetStamped(VariableNumber& field, const VariableNumber& value);

    std::vector<BDC_CropVariety*> m_varieties;
    VariableNumber m_minimumMoisture;
    VariableNumber m_maximumMoisture;
    VariableNumber m_minimumYield;
    VariableNumber m_maximumYield;
    bool m_auxiliaryFlag = false;
    VariableNumber m_cropWeight;
    VariableNumber m_standardPayableMoisture;
    std::int32_t m_legacyId = -1;
};
