/*
 * Implements one operation of a task: its class, its operational values and what it applies, which
 * is a product, a product mix or a tank-fill mix. While a file is read, SetProductUseERID only
 * notes an ERID; ResolveReferences later finds out what it names, fills the matching members and
 * resolves the references. CollectReferences then gathers the entities the operation depends on,
 * and WriteXML writes the operation with one form of product use. The entity getters depend on
 * resolved references, whereas HasProduct and the writer work from ERIDs.
 */
#include "BDC/BDC_Operation.hpp"

#include <new>
#include <string>

#include "BDC/BDC_CropVariety.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_OperationProductMix.hpp"
#include "BDC/BDC_OperationProductMixComponent.hpp"
#include "BDC/BDC_ProductMixComponent.hpp"
#include "BDC/BDC_ProductMixTemplate.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_TankFillCalculatorMixTemplate.hpp"
#include "BDC/BDC_UserDefinedTypeBase.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "RepresentationSystem/Representation.hpp"

namespace {

// Marks an operation without a group; WriteXML then omits "operationGroupID".
constexpr std::int32_t kNoGroup = -1;
// The colour of row-by-row product info that is written even without a product.
constexpr std::int32_t kRowColor = 255;

// Linear search in the order of adding, so the first of several values with the same tag wins.
// Values without a representation are passed over. The result points at the object itself and not
// into the vector, so it survives later additions.
template <class Value>
Value* FindByTag(const std::vector<std::unique_ptr<Value>>& values, std::uint32_t domainTag)
{
    for (const auto& value : values) {
        const Representation* representation = value->GetRepresentation();
        if (representation != nullptr && representation->GetDomainTag() == domainTag)
            return value.get();
    }
    return nullptr;
}

// An "OperationalValue" holding one value element.
class OperationalValue {
public:
    OperationalValue(QBXMLWRTRElement* operation, bool prefix) : m_name(MakeElementName("OperationalValue", prefix))
    {
        // The name is declared before the element and so is built by now. AddChildElement returns
        // 0 on success.
        m_open = operation->AddChildElement(m_name.c_str(), &m_element) == 0;
    }
    // Closing at the end of the scope makes each pass of a loop in WriteXML finish its element
    // before the next one opens.
    ~OperationalValue()
    {
        if (m_open)
            m_element.Close();
    }
    // Null when the element could not be opened; the callers test this before writing into it.
    QBXMLWRTRElement* Get() { return m_open ? &m_element : nullptr; }

private:
    // The element keeps pointing at its name.
    std::string m_name;
    QBXMLWRTRElement m_element;
    bool m_open = false;
};

}  // namespace

BDC_Operation::BDC_Operation(std::int32_t id, std::int32_t operationGroupID)
    : m_id(id), m_operationGroupID(operationGroupID)
{
}

// Defaulted here and not in the header, because the unique_ptr to the product mix needs the
// complete class to destroy it.
BDC_Operation::~BDC_Operation() = default;

OperationResult BDC_Operation::GetID(std::int32_t& id) const
{
    id = m_id;
    return BDC_SUCCESS;
}

OperationResult BDC_Operation::SetID(std::int32_t id)
{
    m_id = id;
    return BDC_SUCCESS;
}

OperationResult BDC_Operation::GetOperationGroupID(std::int32_t& id) const
{
    id = m_operationGroupID;
    // The output is set in both cases: without a group the caller gets -1 together with the error.
    return m_operationGroupID == kNoGroup ? BDC_NO_DATA_FOUND : BDC_SUCCESS;
}

OperationResult BDC_Operation::SetOperationGroupID(std::int32_t id)
{
    m_operationGroupID = id;
    return BDC_SUCCESS;
}

OperationResult BDC_Operation::GetOperationClass(DefinedTypeValue& value) const
{
    value = m_operationClass;
    return BDC_SUCCESS;
}

OperationResult BDC_Operation::SetOperationClass(const DefinedTypeValue& value)
{
    m_operationClass = value;
    return BDC_SUCCESS;
}

OperationResult BDC_Operation::SetProductMixInUse(bool inUse)
{
    m_productMixInUse = inUse;
    return BDC_SUCCESS;
}

OperationResult BDC_Operation::SetTankFillMixTemplate(BDC_TankFillCalculatorMixTemplate* mixTemplate)
{
    // Null changes nothing: a template set before stays, and the call still succeeds.
    if (mixTemplate != nullptr)
        m_tankFillMixRef.SetEntity(mixTemplate);
    return BDC_SUCCESS;
}

OperationResult BDC_Operation::GetTankFillMixTemplate(BDC_TankFillCalculatorMixTemplate*& mixTemplate) const
{
    // Null when the reference has no entity or has one of another type. The caller's pointer is
    // then left as it was.
    auto* found = dynamic_cast<BDC_TankFillCalculatorMixTemplate*>(m_tankFillMixRef.Entity());
    if (found == nullptr)
        return BDC_NO_DATA_FOUND;
    mixTemplate = found;
    return BDC_SUCCESS;
}

OperationResult BDC_Operation::SetTankFillMixInUse(bool inUse)
{
    m_tankFillMixInUse = inUse;
    return BDC_SUCCESS;
}

// Looks at the ERID and not at the entity, so it is also true for a product that did not resolve.
// GetProductCropInput can therefore fail although this returns true.
bool BDC_Operation::HasProduct() const { return !m_productRef.ERID().IsUndefined(); }

OperationResult BDC_Operation::GetProductCropInput(BDC_CropInput*& product) const
{
    auto* found = dynamic_cast<BDC_CropInput*>(m_productRef.Entity());
    if (found == nullptr)
        return BDC_NO_DATA_FOUND;
    product = found;
    return BDC_SUCCESS;
}

OperationResult BDC_Operation::GetProductMix(BDC_OperationProductMix*& mix) const
{
    if (m_productMix == nullptr)
        return BDC_NO_DATA_FOUND;
    mix = m_productMix.get();
    return BDC_SUCCESS;
}

void BDC_Operation::GetRowRanges(std::vector<OperationRowRange>& ranges) const { ranges = m_rowRanges; }

OperationResult BDC_Operation::SetProductEntity(BDC_EntityReplicationType* entity)
{
    return m_productRef.SetEntity(entity);
}

OperationResult BDC_Operation::SetProductMix(BDC_OperationProductMix* mix)
{
    if (mix == nullptr)
        return BDC_NO_DATA_FOUND;
    // Setting the mix already held must not reach reset, which would destroy it and keep the dead
    // pointer.
    if (mix != m_productMix.get())
        m_productMix.reset(mix);
    return BDC_SUCCESS;
}

OperationResult BDC_Operation::SetProductERID(const BDC_ERID& erid) { return m_productRef.SetERID(erid); }

OperationResult BDC_Operation::SetTankFillMixERID(const BDC_ERID& erid) { return m_tankFillMixRef.SetERID(erid); }

OperationResult BDC_Operation::GetCropVarietyInfo(std::uint32_t& cropId, BDC_ERID& variety, BDC_ERID& brand) const
{
    BDC_EntityReplicationType* entity = m_productRef.Entity();
    if (entity == nullptr)
        return BDC_NO_DATA_FOUND;
    auto* asVariety = dynamic_cast<BDC_CropVariety*>(entity);
    if (asVariety == nullptr)
        return BDC_INVALID_ARGS;
    // From here on the outputs are filled; the failing returns above leave them alone.
    cropId = asVariety->GetCropId();
    asVariety->GetERID(variety);
    asVariety->GetBrandRef(brand);
    return BDC_SUCCESS;
}

VariableNumber* BDC_Operation::FindVariableValue(std::uint32_t domainTag) const
{
    return FindByTag(m_variableValues, domainTag);
}

DefinedTypeValue* BDC_Operation::FindDefinedTypeValue(std::uint32_t domainTag) const
{
    return FindByTag(m_definedTypeValues, domainTag);
}

std::size_t BDC_Operation::AddVariableValue(const VariableNumber& value)
{
    // The old size is also the index of the new value: with two values held, the call returns 2
    // and the new one sits at position 2.
    const std::size_t before = m_variableValues.size();
    m_variableValues.push_back(std::make_unique<VariableNumber>(value));
    return before;
}

std::size_t BDC_Operation::AddDefinedTypeValue(const DefinedTypeValue& value)
{
    const std::size_t before = m_definedTypeValues.size();
    m_definedTypeValues.push_back(std::make_unique<DefinedTypeValue>(value));
    return before;
}

OperationResult BDC_Operation::AddERIDAssociation(const BDC_ERID& key, const BDC_ERID& value)
{
    // The first value stays: emplace does not overwrite, so a second call with the same key
    // changes nothing and reports BDC_WRITE_ERROR.
    return m_eridAssociations.emplace(key, value).second ? BDC_SUCCESS : BDC_WRITE_ERROR;
}

OperationResult BDC_Operation::GetERIDAssociation(const BDC_ERID& key, BDC_ERID& value) const
{
    auto it = m_eridAssociations.find(key);
    if (it == m_eridAssociations.end())
        return BDC_NO_DATA_FOUND;
    value = it->second;
    return BDC_SUCCESS;
}

OperationResult BDC_Operation::AddUserDefinedTypeInstanceRef(const BDC_ERID& erid)
{
    for (const auto& reference : m_userDefinedTypeInstanceRefs)
        if (reference->ERID() == erid)
            return BDC_WRITE_ERROR;
    // Only the ERID is known at this point; ResolveReferences resolves the reference later.
    auto reference = std::make_unique<BDC_EntityReference>();
    reference->SetERID(erid);
    m_userDefinedTypeInstanceRefs.push_back(std::move(reference));
    return BDC_SUCCESS;
}

OperationResult BDC_Operation::GetUserDefinedTypeInstanceRefs(std::vector<BDC_ERID>& list) const
{
    if (m_userDefinedTypeInstanceRefs.empty())
        return BDC_NO_DATA_FOUND;
    // Appends without clearing, so entries already in the caller's list remain.
    for (const auto& reference : m_userDefinedTypeInstanceRefs)
        list.push_back(reference->ERID());
    return BDC_SUCCESS;
}

// A second call before resolution replaces the ERID noted first. Product, mix and tank-fill
// members stay unchanged until the settling.
void BDC_Operation::SetProductUseERID(const BDC_ERID& erid)
{
    m_productUseERID = erid;
    m_productUsePending = true;
}

// Finds out what the noted ERID names and sets the members for that case. Whichever branch
// completes, at most one of the two in-use flags is true afterwards.
OperationResult BDC_Operation::SettleProductUse()
{
    // Cleared first, so a later ResolveReferences does not build the mix anew and discard changes
    // made to it since.
    m_productUsePending = false;
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    // Without a setup root the entity is null, as for an unknown ERID, and the last branch keeps
    // the ERID as a product.
    BDC_EntityReplicationType* entity = root != nullptr ? root->FindEntity(m_productUseERID) : nullptr;
    // The template's values are copied into a mix of the operation's own. The template's ERID is
    // kept in it, since WriteProductUse writes that ERID and not the copied components.
    if (auto* mixTemplate = dynamic_cast<BDC_ProductMixTemplate*>(entity)) {
        // The nothrow form makes the null test below meaningful. The unique_ptr frees a
        // half-filled mix on the early returns.
        std::unique_ptr<BDC_OperationProductMix> mix(new (std::nothrow) BDC_OperationProductMix());
        if (mix == nullptr)
            return BDC_MEMORY_ALLOCATION_ERROR;
        mix->SetProductMixTemplateERID(m_productUseERID);
        // 1, and false below, are what the mix gets if the template's getter leaves its output
        // untouched.
        std::int32_t classification = 1;
        mixTemplate->GetMaterialClassification(classification);
        mix->SetMaterialClassification(classification);
        bool locked = false;
        mixTemplate->GetLocked(locked);
        mix->SetLocked(locked);
        VariableNumber rate;
        mixTemplate->GetSolutionRate(rate);
        mix->SetSolutionRate(rate);
        for (const BDC_ProductMixComponent* source : mixTemplate->Components()) {
            BDC_ERID component;
            source->GetCropInputComponentRef(component);
            VariableNumber componentRate;
            source->GetSolutionRate(componentRate);
            const BDC_OperationProductMixComponent copy(component, componentRate, source->IsCarrier());
            if (mix->AddComponent(&copy) != BDC_SUCCESS) {
                DebugPrintf("Could not create operation product mix component \n");
                return BDC_MEMORY_ALLOCATION_ERROR;
            }
        }
        // Only a complete mix gets here; release passes the ownership on, and SetProductMix
        // destroys the mix held before.
        SetProductMix(mix.release());
        m_productMixInUse = true;
        m_tankFillMixInUse = false;
    } else if (auto* tankFill = dynamic_cast<BDC_TankFillCalculatorMixTemplate*>(entity)) {
        m_tankFillMixInUse = true;
        m_productMixInUse = false;
        SetTankFillMixERID(m_productUseERID);
        // The entity is already at hand and is set directly; ResolveReferences itself makes no
        // Resolve call on the tank-fill reference.
        SetTankFillMixTemplate(tankFill);
    } else {
        // A product, or an ERID that names nothing: the product reference's
        // resolution tells.
        SetProductERID(m_productUseERID);
        m_productMixInUse = false;
        m_tankFillMixInUse = false;
    }
    return BDC_SUCCESS;
}

OperationResult BDC_Operation::ResolveReferences()
{
    // Must come before the rest, because settling may create the mix or set the product ERID that
    // are resolved below. If it fails, nothing else is resolved.
    if (m_productUsePending && SettleProductUse() != BDC_SUCCESS)
        return BDC_NO_DATA_FOUND;
    if (m_productMix != nullptr)
        m_productMix->ResolveReferences();
    const OperationResult result = m_productRef.Resolve();
    if (result != BDC_SUCCESS)
        DebugPrintf("Invalid Setup File - ProductRef failed to resolve in Operation \n");
    // A failure here is only printed: the loop goes on, and the returned result remains the
    // product's.
    for (const auto& reference : m_userDefinedTypeInstanceRefs)
        if (reference->Resolve() != BDC_SUCCESS)
            DebugPrintf("Invalid Setup File - ProductRef failed to resolve in Operation \n");
    return result;
}

void BDC_Operation::CollectReferences(BDC_InclusionList* list)
{
    if (list == nullptr)
        return;
    // Added as a reference, whether or not a product was found for it.
    list->AddReference(m_productRef);
    if (m_productMix != nullptr)
        m_productMix->CollectReferences(list);
    for (const auto& reference : m_userDefinedTypeInstanceRefs) {
        list->AddReference(*reference);
        // From the instance the walk goes up to its type and then to that type's parent, adding
        // both ERIDs besides the instance. It needs the resolved entity: for an unresolved
        // reference only the reference itself is added.
        auto* instance = dynamic_cast<BDC_UserDefinedTypeBase*>(reference->Entity());
        auto* type = instance != nullptr ? dynamic_cast<BDC_UserDefinedTypeBase*>(instance->GetParent()) : nullptr;
        if (type == nullptr)
            continue;
        list->Add(type->ERID());
        if (auto* outer = dynamic_cast<BDC_UserDefinedTypeBase*>(type->GetParent()))
            list->Add(outer->ERID());
    }
}

OperationResult BDC_Operation::WriteXML(QBXMLWRTRElement* taskElement, const BDC_InclusionList*, bool prefix) const
{
    const std::string name = MakeElementName("Operation", prefix);
    QBXMLWRTRElement operation;
    // An element that cannot be opened, or a null task element, is no error for the caller;
    // nothing is written.
    if (taskElement == nullptr || taskElement->AddChildElement(name.c_str(), &operation) != 0)
        return BDC_SUCCESS;
    WriteIntAttribute(&operation, "id", m_id);
    if (m_operationGroupID != kNoGroup)
        WriteIntAttribute(&operation, "operationGroupID", m_operationGroupID);
    WriteDefinedTypeValueElement(&operation, "dtOperationClass", m_operationClass, prefix);
    // Each value gets an "OperationalValue" of its own: two defined-type values, one number and
    // one instance reference make four such elements, in that order.
    for (const auto& value : m_definedTypeValues) {
        OperationalValue holder(&operation, prefix);
        if (holder.Get() != nullptr)
            WriteDefinedTypeValueElement(holder.Get(), "rep:DefinedTypeRepresentationValue", *value, false);
    }
    for (const auto& value : m_variableValues) {
        OperationalValue holder(&operation, prefix);
        if (holder.Get() != nullptr)
            WriteVariableNumberElement(holder.Get(), "rep:VariableRepresentationValue", *value, false);
    }
    for (const auto& reference : m_userDefinedTypeInstanceRefs) {
        OperationalValue holder(&operation, prefix);
        if (holder.Get() != nullptr)
            WriteERIDRefElement(holder.Get(), "UserDefinedTypeInstanceRef", reference->ERID(), prefix);
    }
    // Has to run before the operation element is closed, since it adds a child to it.
    WriteProductUse(&operation, prefix);
    operation.Close();
    return BDC_SUCCESS;
}

void BDC_Operation::WriteProductUse(QBXMLWRTRElement* operation, bool prefix) const
{
    // Which form, and the ERID a "ProductRef" carries.
    const bool product = HasProduct();
    // Row ranges are written for a product, or without one if the colour is 255. With no product
    // and a range 1 to 4, colour 255 gives row info, while colour 0 leaves the range out.
    const bool rows = (product || m_color == kRowColor) && !m_rowRanges.empty();
    BDC_ERID refERID;
    // The order sets the priority: a defined product ERID wins over the tank-fill mix, and that
    // over the product mix, whatever the flags say.
    if (product) {
        refERID = m_productRef.ERID();
    } else if (m_tankFillMixInUse) {
        refERID = m_tankFillMixRef.ERID();
    } else if (m_productMixInUse && m_productMix != nullptr) {
        refERID = m_productMix->ProductMixTemplateERID();
    }
    // A "ProductRef" without "eridRef" would fail the next load: such an
    // operation (no product, colour 255, no rows) writes no product use.
    if (!rows && refERID.IsUndefined())
        return;
    const std::string useName = MakeElementName("ProductUse", prefix);
    QBXMLWRTRElement use;
    if (operation->AddChildElement(useName.c_str(), &use) != 0)
        return;
    // The two forms exclude each other: with rows, the ERID chosen above is not used, and the row
    // info carries the product's own ERID.
    if (rows) {
        const std::string infoName = MakeElementName("ProductInfo", prefix);
        QBXMLWRTRElement info;
        if (use.AddChildElement(infoName.c_str(), &info) == 0) {
            // The product's ERID may be undefined here, namely for colour 255 without a product.
            WriteERIDAttributeAlways(&info, "eridRef", m_productRef.ERID());
            WriteIntAttribute(&info, "color", m_color);
            const std::string rangeName = MakeElementName("RowRange", prefix);
            for (const OperationRowRange& range : m_rowRanges) {
                QBXMLWRTRElement row;
                // A range whose element cannot be opened is left out; the others are still
                // written.
                if (info.AddChildElement(rangeName.c_str(), &row) != 0)
                    continue;
                WriteIntAttribute(&row, "start", range.start);
                WriteIntAttribute(&row, "end", range.end);
                row.Close();
            }
            info.Close();
        }
    } else {
        // The ERID is defined here, because the early return above has dealt with the undefined
        // case.
        WriteERIDRefElement(&use, "ProductRef", refERID, prefix);
    }
    // Closed for both forms, and also when the "ProductInfo" element could not be opened.
    use.Close();
}
