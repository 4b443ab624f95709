#include "FDSRDataObjects/FDSRProductAppContext.hpp"

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "OSWrapper/Assert.hpp"

using namespace FDSRContextFields;

namespace {
constexpr const char* kSource = "FDSRProductAppContext";
}

static_assert(FDSRProductAppContext::PAYLOAD_MAX_SIZE <= FDSRProductAppContext::RESERVED_SIZE);

FDSRProductAppContext::FDSRProductAppContext()
{
    for (Ingredient& ingredient : m_ingredients)
        ingredient.rate.SetValueWithUnitId(FDSR_REP_MIX_RATE, "l1ac-1", 0.0);
    m_carrierRate.SetValueWithUnitId(FDSR_REP_MIX_RATE, "l1ac-1", 0.0);
    m_baseSolutionRate.SetValueWithUnitId(FDSR_REP_MIX_RATE, "l1ac-1", 0.0);
    m_applicationRate.SetValueWithUnitId(FDSR_REP_PRESCRIPTION_RATE, "l1ac-1", 0.0);
    m_rateBasisValue.SetRepresentation(FDSR_DT_YES_NO);
    m_depth.SetValueWithUnitId(FDSR_REP_APPLICATION_DEPTH, "in", 0.0);
}

const FDSRProductAppContext::Ingredient* FDSRProductAppContext::At(std::uint32_t ingredient) const
{
    NRV_ASSERT(ingredient < INGREDIENT_COUNT, kSource);
    return ingredient < INGREDIENT_COUNT ? &m_ingredients[ingredient] : nullptr;
}

FDSRProductAppContext::Ingredient* FDSRProductAppContext::At(std::uint32_t ingredient)
{
    return const_cast<Ingredient*>(static_cast<const FDSRProductAppContext*>(this)->At(ingredient));
}

bool FDSRProductAppContext::GetProductType(std::uint32_t ingredient, BDC_ERID& id) const
{
    const Ingredient* i = At(ingredient);
    if (i != nullptr)
        id = i->productType;
    return i != nullptr;
}

bool FDSRProductAppContext::SetProductType(std::uint32_t ingredient, const BDC_ERID& id)
{
    Ingredient* i = At(ingredient);
    if (i != nullptr)
        i->productType = id;
    return i != nullptr;
}

bool FDSRProductAppContext::GetProductName(std::uint32_t ingredient, BDC_ERID& id) const
{
    const Ingredient* i = At(ingredient);
    if (i != nullptr)
        id = i->productName;
    return i != nullptr;
}

bool FDSRProductAppContext::SetProductName(std::uint32_t ingredient, const BDC_ERID& id)
{
    Ingredient* i = At(ingredient);
    if (i != nullptr)
        i->productName = id;
    return i != nullptr;
}

bool FDSRProductAppContext::GetIngredientRate(std::uint32_t ingredient, VariableNumber* rate) const
{
    const Ingredient* i = At(ingredient);
    return i != nullptr && CopyNumber(i->rate, rate, true);
}

bool FDSRProductAppContext::SetIngredientRate(std::uint32_t ingredient, const VariableNumber& rate)
{
    Ingredient* i = At(ingredient);
    return i != nullptr && StoreValidNumber(i->rate, rate);
}

bool FDSRProductAppContext::GetTankMixName(BDC_ERID& id) const
{
    id = m_tankMixName;
    return true;
}

bool FDSRProductAppContext::SetTankMixName(const BDC_ERID& id)
{
    m_tankMixName = id;
    return true;
}

bool FDSRProductAppContext::GetCarrier(BDC_ERID& id) const
{
    id = m_carrier;
    return true;
}

bool FDSRProductAppContext::SetCarrier(const BDC_ERID& id)
{
    m_carrier = id;
    return true;
}

bool FDSRProductAppContext::GetCarrierRate(VariableNumber* rate) const
{
    return CopyNumber(m_carrierRate, rate, false);
}

bool FDSRProductAppContext::SetCarrierRate(const VariableNumber& rate) { return StoreValidNumber(m_carrierRate, rate); }

bool FDSRProductAppContext::GetBaseSolutionRate(VariableNumber* rate) const
{
    return CopyNumber(m_baseSolutionRate, rate, false);
}

bool FDSRProductAppContext::SetBaseSolutionRate(const VariableNumber& rate)
{
    return StoreValidNumber(m_baseSolutionRate, rate);
}

bool FDSRProductAppContext::GetTankMixLock(bool& locked) const
{
    locked = m_tankMixLock;
    return true;
}

bool FDSRProductAppContext::SetTankMixLock(bool locked)
{
    m_tankMixLock = locked;
    return true;
}

bool FDSRProductAppContext::GetApplicationRate(VariableNumber* rate) const
{
    return CopyNumber(m_applicationRate, rate, false);
}

bool FDSRProductAppContext::SetApplicationRate(const VariableNumber& rate)
{
    return StoreValidNumber(m_applicationRate, rate);
}

bool FDSRProductAppContext::GetRateBasisValue(DefinedTypeValue* value) const
{
    if (value == nullptr)
        return false;
    *value = m_rateBasisValue;
    return true;
}

bool FDSRProductAppContext::SetRateBasisValue(const DefinedTypeValue& value)
{
    m_rateBasisValue = value;
    return true;
}

bool FDSRProductAppContext::GetDepth(VariableNumber* depth) const { return CopyNumber(m_depth, depth, false); }

bool FDSRProductAppContext::SetDepth(const VariableNumber& depth) { return StoreValidNumber(m_depth, depth); }

bool FDSRProductAppContext::GetControllerSettings(FDSRContextControllerSettings& settings) const
{
    settings = m_controllerSettings;
    return true;
}

bool FDSRProductAppContext::SetControllerSettings(const FDSRContextControllerSettings& settings)
{
    m_controllerSettings = settings;
    return true;
}

bool FDSRProductAppContext::GetPrescription(FDSRContextPrescription& prescription) const
{
    prescription = m_prescription;
    return true;
}

bool FDSRProductAppContext::SetPrescription(const FDSRContextPrescription& prescription)
{
    m_prescription = prescription;
    return true;
}

void FDSRProductAppContext::Serialize(Writer& out) const
{
    out.Id(m_tankMixName);
    out.Flag(m_tankMixLock);
    out.Id(m_carrier);
    out.Number(m_carrierRate);
    out.Number(m_baseSolutionRate);
    out.Number(m_depth);
    out.Number(m_applicationRate);
    out.DefinedValue(m_rateBasisValue);
    for (const Ingredient& ingredient : m_ingredients) {
        out.Id(ingredient.productType);
        out.Id(ingredient.productName);
        out.Number(ingredient.rate);
    }
    m_controllerSettings.Serialize(out);
    m_prescription.Serialize(out);
}

void FDSRProductAppContext::Deserialize(Reader& in)
{
    in.Id(m_tankMixName);
    in.Flag(m_tankMixLock);
    in.Id(m_carrier);
    in.ValidNumber(m_carrierRate);
    in.ValidNumber(m_baseSolutionRate);
    in.ValidNumber(m_depth);
    in.ValidNumber(m_applicationRate);
    in.DefinedValue(m_rateBasisValue);
    if (in.Ok() && !m_rateBasisValue.IsValid())
        m_rateBasisValue.SetRepresentation(FDSR_DT_YES_NO);
    for (Ingredient& ingredient : m_ingredients) {
        in.Id(ingredient.productType);
        in.Id(ingredient.productName);
        in.ValidNumber(ingredient.rate);
    }
    m_controllerSettings.Deserialize(in);
    m_prescription.Deserialize(in);
}
