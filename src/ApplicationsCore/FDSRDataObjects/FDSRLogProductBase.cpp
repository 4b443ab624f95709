#include "FDSRDataObjects/FDSRLogProductBase.hpp"

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"

FDSRLogMixComponentBase::FDSRLogMixComponentBase() { ResetRate(); }

void FDSRLogMixComponentBase::ResetRate() { Rate.SetValueWithUnitId(FDSR_REP_MIX_RATE, "l1ac-1", 0.0); }

bool FDSRLogProductMixIngredient::IsDefined() const
{
    return !ProductTypeId.IsUndefined() && !ProductId.IsUndefined() && Rate.IsValid();
}

void FDSRLogProductMixIngredient::Reset()
{
    ResetRate();
    ProductTypeId = BDC_ERID();
    ProductId = BDC_ERID();
}

bool FDSRLogProductMixCarrier::IsDefined() const { return !CarrierTypeId.IsUndefined() && Rate.IsValid(); }

FDSRLogProductMix::FDSRLogProductMix(MemoryPartition* partition) : m_partition(partition)
{
    ResetIngredients();
    m_baseSolutionRate.SetValueWithUnitId(FDSR_REP_MIX_RATE, "l1ac-1", 0.0);
}

FDSRLogProductMix& FDSRLogProductMix::operator=(const FDSRLogProductMix& other)
{
    if (this == &other)
        return *this;
    TankMixId = other.TankMixId;
    Carrier = other.Carrier;
    m_baseSolutionRate = other.m_baseSolutionRate;
    LockFlag = other.LockFlag;
    for (std::uint32_t i = 0; i < INGREDIENT_COUNT; ++i)
        m_ingredients[i] = other.m_ingredients[i];
    return *this;
}

FDSRLogProductMixIngredient* FDSRLogProductMix::GetIngredient(std::uint32_t index)
{
    return index < INGREDIENT_COUNT ? &m_ingredients[index] : nullptr;
}

const FDSRLogProductMixIngredient* FDSRLogProductMix::GetIngredient(std::uint32_t index) const
{
    return index < INGREDIENT_COUNT ? &m_ingredients[index] : nullptr;
}

void FDSRLogProductMix::ResetIngredients()
{
    for (FDSRLogProductMixIngredient& ingredient : m_ingredients)
        ingredient.Reset();
}

std::uint8_t FDSRLogProductMix::CountDefinedIngredients() const
{
    std::uint8_t count = 0;
    for (const FDSRLogProductMixIngredient& ingredient : m_ingredients)
        count += ingredient.IsDefined() ? 1 : 0;
    return count;
}

bool FDSRLogProductMix::GetBaseSolutionRate(VariableNumber& rate) const
{
    if (!m_baseSolutionRate.IsValid())
        return false;
    rate = m_baseSolutionRate;
    return true;
}

bool FDSRLogProductMix::SetBaseSolutionRate(const VariableNumber& rate)
{
    if (!rate.IsValid())
        return false;
    m_baseSolutionRate = rate;
    return true;
}
