#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "OSWrapper/MemoryPartition.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// What a log operation applies, seeds or harvests. Callers find the concrete
// kind by a run-time type test.
class FDSRLogProductBase {
public:
    virtual ~FDSRLogProductBase() = default;
};

// The product of harvest and seeding operations.
class FDSRLogProductUse : public FDSRLogProductBase {
public:
    std::int32_t Type = 0;
    BDC_ERID BrandId;
    BDC_ERID VarietyId;
    std::string LotNumber;
};

// A part of a tank mix with its rate (0 "l1ac-1", representation 31, when reset).
class FDSRLogMixComponentBase {
public:
    FDSRLogMixComponentBase();
    virtual ~FDSRLogMixComponentBase() = default;
    FDSRLogMixComponentBase(const FDSRLogMixComponentBase&) = default;
    FDSRLogMixComponentBase& operator=(const FDSRLogMixComponentBase&) = default;

    virtual bool IsDefined() const = 0;
    void ResetRate();

    VariableNumber Rate;
};

class FDSRLogProductMixIngredient : public FDSRLogMixComponentBase {
public:
    // Both ids and a rate.
    bool IsDefined() const override;
    void Reset();

    BDC_ERID ProductTypeId;
    BDC_ERID ProductId;
};

class FDSRLogProductMixCarrier : public FDSRLogMixComponentBase {
public:
    // The carrier type and a rate.
    bool IsDefined() const override;

    BDC_ERID CarrierTypeId;
};

// The product of product application operations: a carrier and six fixed
// ingredient slots; a slot holds an ingredient exactly when it is defined.
class FDSRLogProductMix : public FDSRLogProductBase {
public:
    static constexpr std::uint32_t INGREDIENT_COUNT = 6;

    explicit FDSRLogProductMix(MemoryPartition* partition);
    FDSRLogProductMix(const FDSRLogProductMix&) = delete;
    // Everything but the partition.
    FDSRLogProductMix& operator=(const FDSRLogProductMix& other);

    // Null for an index of 6 or more.
    FDSRLogProductMixIngredient* GetIngredient(std::uint32_t index);
    const FDSRLogProductMixIngredient* GetIngredient(std::uint32_t index) const;
    void ResetIngredients();
    std::uint8_t CountDefinedIngredients() const;
    // False when no valid rate is stored.
    bool GetBaseSolutionRate(VariableNumber& rate) const;
    // Refuses a number without value.
    bool SetBaseSolutionRate(const VariableNumber& rate);
    MemoryPartition* GetPartition() const { return m_partition; }

    BDC_ERID TankMixId;
    FDSRLogProductMixCarrier Carrier;
    bool LockFlag = false;

private:
    MemoryPartition* m_partition;
    FDSRLogProductMixIngredient m_ingredients[INGREDIENT_COUNT];
    VariableNumber m_baseSolutionRate;
};
