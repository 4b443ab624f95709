#pragma once

#include <map>
#include <memory>
#include <vector>

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_OperationInterface.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class QBXMLWRTRElement;

// One operation of a task: class, operational values and product use. Owns
// its product mix, values and type-instance references.
class BDC_Operation : public BDC_OperationInterface {
public:
    BDC_Operation(std::int32_t id, std::int32_t operationGroupID);
    ~BDC_Operation() override;

    OperationResult GetID(std::int32_t& id) const override;
    OperationResult SetID(std::int32_t id) override;
    OperationResult GetOperationGroupID(std::int32_t& id) const override;
    OperationResult SetOperationGroupID(std::int32_t id) override;
    OperationResult GetOperationClass(DefinedTypeValue& value) const override;
    OperationResult SetOperationClass(const DefinedTypeValue& value) override;
    bool IsProductMixInUse() const override { return m_productMixInUse; }
    OperationResult SetProductMixInUse(bool inUse) override;
    OperationResult SetTankFillMixTemplate(BDC_TankFillCalculatorMixTemplate* mixTemplate) override;
    OperationResult GetTankFillMixTemplate(BDC_TankFillCalculatorMixTemplate*& mixTemplate) const override;
    OperationResult SetTankFillMixInUse(bool inUse) override;
    bool IsTankFillMixInUse() const override { return m_tankFillMixInUse; }
    bool HasProduct() const override;
    OperationResult GetProductCropInput(BDC_CropInput*& product) const override;
    OperationResult GetProductMix(BDC_OperationProductMix*& mix) const override;
    std::int32_t GetColor() const override { return m_color; }
    void GetRowRanges(std::vector<OperationRowRange>& ranges) const override;
    OperationResult SetProductEntity(BDC_EntityReplicationType* entity) override;
    // 4 for null; a mix held before is destroyed.
    OperationResult SetProductMix(BDC_OperationProductMix* mix) override;
    OperationResult SetProductERID(const BDC_ERID& erid) override;
    OperationResult SetTankFillMixERID(const BDC_ERID& erid) override;
    // 4 while the product is unresolved, 5 when it is no variety.
    OperationResult GetCropVarietyInfo(std::uint32_t& cropId, BDC_ERID& variety, BDC_ERID& brand) const override;
    VariableNumber* FindVariableValue(std::uint32_t domainTag) const override;
    DefinedTypeValue* FindDefinedTypeValue(std::uint32_t domainTag) const override;
    // The number of values held before.
    std::size_t AddVariableValue(const VariableNumber& value) override;
    std::size_t AddDefinedTypeValue(const DefinedTypeValue& value) override;
    // In memory only.
    OperationResult AddERIDAssociation(const BDC_ERID& key, const BDC_ERID& value) override;
    OperationResult GetERIDAssociation(const BDC_ERID& key, BDC_ERID& value) const override;
    // 3 for an ERID held already.
    OperationResult AddUserDefinedTypeInstanceRef(const BDC_ERID& erid) override;
    OperationResult GetUserDefinedTypeInstanceRefs(std::vector<BDC_ERID>& list) const override;
    // Settles a product use read from the file first (see SetProductUseERID);
    // then the mix, the product (whose result is returned) and the
    // type-instance references.
    OperationResult ResolveReferences() override;
    void CollectReferences(BDC_InclusionList* list) override;

    void SetColor(std::int32_t color) { m_color = color; }
    void AddRowRange(std::int32_t start, std::int32_t end) { m_rowRanges.push_back({start, end}); }
    // A "ProductRef" read from the file: a product, a mix template or a
    // tank-fill template. Which one is decided when references are resolved,
    // after the whole file was read (a plan task is read before "Products").
    void SetProductUseERID(const BDC_ERID& erid);

    // "Operation" inside the task element.
    OperationResult WriteXML(QBXMLWRTRElement* taskElement, const BDC_InclusionList* list, bool prefix) const;

private:
    OperationResult SettleProductUse();
    void WriteProductUse(QBXMLWRTRElement* operation, bool prefix) const;

    std::int32_t m_id;
    std::int32_t m_operationGroupID;
    bool m_productMixInUse = false;
    bool m_tankFillMixInUse = false;
    std::unique_ptr<BDC_OperationProductMix> m_productMix;
    // The template is held as the reference's entity, handed out only while
    // it is registered (a kept pointer could outlive it).
    BDC_EntityReference m_tankFillMixRef;
    BDC_EntityReference m_productRef;
    DefinedTypeValue m_operationClass;
    std::vector<std::unique_ptr<VariableNumber>> m_variableValues;
    std::vector<std::unique_ptr<DefinedTypeValue>> m_definedTypeValues;
    std::map<BDC_ERID, BDC_ERID> m_eridAssociations;
    std::vector<std::unique_ptr<BDC_EntityReference>> m_userDefinedTypeInstanceRefs;
    std::vector<OperationRowRange> m_rowRanges;
    std::int32_t m_color = 0;
    bool m_productUsePending = false;
    BDC_ERID m_productUseERID;
};
