/*
 * Describes an operation to code that does not know its concrete class. Data is handed over in two
 * ways: plain values are copied through references, while mixes, templates, products and
 * operational values are passed as pointers. References are set by ERID or entity and settled by
 * ResolveReferences, which has to run before results that need the entity can be relied on.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_Types.hpp"

class BDC_CropInput;
class BDC_EntityReplicationType;
class BDC_InclusionList;
class BDC_OperationProductMix;
class BDC_TankFillCalculatorMixTemplate;
class DefinedTypeValue;
class VariableNumber;

// One range of rows a product goes on.
struct OperationRowRange {
    std::int32_t start;
    std::int32_t end;
};

// One piece of work of a task; found through its task and its id.
class BDC_OperationInterface {
public:
    BDC_OperationInterface() = default;
    // Not copyable: the implementation owns its mix and values, and callers may hold pointers to
    // them.
    BDC_OperationInterface(const BDC_OperationInterface&) = delete;
    BDC_OperationInterface& operator=(const BDC_OperationInterface&) = delete;

    virtual OperationResult GetID(std::int32_t& id) const = 0;
    virtual OperationResult SetID(std::int32_t id) = 0;
    // 4 (the output holding -1) when the operation has no group.
    virtual OperationResult GetOperationGroupID(std::int32_t& id) const = 0;
    virtual OperationResult SetOperationGroupID(std::int32_t id) = 0;
    virtual OperationResult GetOperationClass(DefinedTypeValue& value) const = 0;
    virtual OperationResult SetOperationClass(const DefinedTypeValue& value) = 0;
    virtual bool IsProductMixInUse() const = 0;
    virtual OperationResult SetProductMixInUse(bool inUse) = 0;
    // The template is only referred to; SetProductMix, in contrast, takes over the object it is
    // given.
    virtual OperationResult SetTankFillMixTemplate(BDC_TankFillCalculatorMixTemplate* mixTemplate) = 0;
    virtual OperationResult GetTankFillMixTemplate(BDC_TankFillCalculatorMixTemplate*& mixTemplate) const = 0;
    virtual OperationResult SetTankFillMixInUse(bool inUse) = 0;
    virtual bool IsTankFillMixInUse() const = 0;
    virtual bool HasProduct() const = 0;
    virtual OperationResult GetProductCropInput(BDC_CropInput*& product) const = 0;
    // Lent: the mix still belongs to the operation and goes when another is set.
    virtual OperationResult GetProductMix(BDC_OperationProductMix*& mix) const = 0;
    virtual std::int32_t GetColor() const = 0;
    // Replaces what the vector held, unlike GetUserDefinedTypeInstanceRefs, which appends.
    virtual void GetRowRanges(std::vector<OperationRowRange>& ranges) const = 0;
    virtual OperationResult SetProductEntity(BDC_EntityReplicationType* entity) = 0;
    virtual OperationResult SetProductMix(BDC_OperationProductMix* mix) = 0;
    virtual OperationResult SetProductERID(const BDC_ERID& erid) = 0;
    virtual OperationResult SetTankFillMixERID(const BDC_ERID& erid) = 0;
    virtual OperationResult GetCropVarietyInfo(std::uint32_t& cropId, BDC_ERID& variety, BDC_ERID& brand) const = 0;
    // Null when no value has the tag; otherwise the operation's own object, so changes made
    // through the pointer change the operation.
    virtual VariableNumber* FindVariableValue(std::uint32_t domainTag) const = 0;
    virtual DefinedTypeValue* FindDefinedTypeValue(std::uint32_t domainTag) const = 0;
    virtual std::size_t AddVariableValue(const VariableNumber& value) = 0;
    virtual std::size_t AddDefinedTypeValue(const DefinedTypeValue& value) = 0;
    virtual OperationResult AddERIDAssociation(const BDC_ERID& key, const BDC_ERID& value) = 0;
    virtual OperationResult GetERIDAssociation(const BDC_ERID& key, BDC_ERID& value) const = 0;
    virtual OperationResult AddUserDefinedTypeInstanceRef(const BDC_ERID& erid) = 0;
    virtual OperationResult GetUserDefinedTypeInstanceRefs(std::vector<BDC_ERID>& list) const = 0;
    // Comes before CollectReferences, which reaches the parents of type instances through resolved
    // entities.
    virtual OperationResult ResolveReferences() = 0;
    virtual void CollectReferences(BDC_InclusionList* list) = 0;
    // Virtual, so that deleting through this interface also frees what the implementation owns.
    virtual ~BDC_OperationInterface() = default;
};
