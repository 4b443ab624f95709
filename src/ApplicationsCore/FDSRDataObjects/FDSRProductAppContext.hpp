#pragma once

#include <array>
#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "FDSRDataObjects/FDSRContextControllerSettings.hpp"
#include "FDSRDataObjects/FDSRContextFields.hpp"
#include "FDSRDataObjects/FDSRContextOperation.hpp"
#include "FDSRDataObjects/FDSRContextPrescription.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// Operation types 8 to 11: a tank mix of up to six ingredients.
class FDSRProductAppContext : public FDSRContextOperation {
public:
    static constexpr std::uint32_t INGREDIENT_COUNT = 6;
    static constexpr std::uint32_t RESERVED_SIZE =
        2529 + FDSRContextControllerSettings::RESERVED_SIZE + FDSRContextPrescription::RESERVED_SIZE;
    static constexpr std::uint32_t PAYLOAD_MAX_SIZE =
        FDSRContextFields::ID_SIZE + 1 + FDSRContextFields::ID_SIZE + 4 * FDSRContextFields::NUMBER_MAX_SIZE +
        FDSRContextFields::DEFINED_VALUE_SIZE +
        INGREDIENT_COUNT * (2 * FDSRContextFields::ID_SIZE + FDSRContextFields::NUMBER_MAX_SIZE) +
        FDSRContextControllerSettings::RESERVED_SIZE + FDSRContextPrescription::RESERVED_SIZE;

    // Ingredient, carrier and base solution rates 0 "l1ac-1" (representation
    // 31), application rate 0 "l1ac-1" (51), depth 0 "in" (52), rate-basis
    // value of representation 1001 with no member.
    FDSRProductAppContext();

    // The ingredient is 0 to 5; any other is refused.
    bool GetProductType(std::uint32_t ingredient, BDC_ERID& id) const;
    bool SetProductType(std::uint32_t ingredient, const BDC_ERID& id);
    bool GetProductName(std::uint32_t ingredient, BDC_ERID& id) const;
    bool SetProductName(std::uint32_t ingredient, const BDC_ERID& id);
    // False also while the rate is not valid.
    bool GetIngredientRate(std::uint32_t ingredient, VariableNumber* rate) const;
    bool SetIngredientRate(std::uint32_t ingredient, const VariableNumber& rate);

    bool GetTankMixName(BDC_ERID& id) const;
    bool SetTankMixName(const BDC_ERID& id);
    bool GetCarrier(BDC_ERID& id) const;
    bool SetCarrier(const BDC_ERID& id);
    bool GetCarrierRate(VariableNumber* rate) const;
    bool SetCarrierRate(const VariableNumber& rate);
    bool GetBaseSolutionRate(VariableNumber* rate) const;
    bool SetBaseSolutionRate(const VariableNumber& rate);
    bool GetTankMixLock(bool& locked) const;
    bool SetTankMixLock(bool locked);
    bool GetApplicationRate(VariableNumber* rate) const;
    bool SetApplicationRate(const VariableNumber& rate);
    bool GetRateBasisValue(DefinedTypeValue* value) const;
    bool SetRateBasisValue(const DefinedTypeValue& value);
    bool GetDepth(VariableNumber* depth) const;
    bool SetDepth(const VariableNumber& depth);

    bool GetControllerSettings(FDSRContextControllerSettings& settings) const;
    bool SetControllerSettings(const FDSRContextControllerSettings& settings);
    bool GetPrescription(FDSRContextPrescription& prescription) const;
    bool SetPrescription(const FDSRContextPrescription& prescription);

    void Serialize(FDSRContextFields::Writer& out) const;
    void Deserialize(FDSRContextFields::Reader& in);

private:
    struct Ingredient {
        BDC_ERID productType;
        BDC_ERID productName;
        VariableNumber rate;
    };
    const Ingredient* At(std::uint32_t ingredient) const;
    Ingredient* At(std::uint32_t ingredient);

    std::array<Ingredient, INGREDIENT_COUNT> m_ingredients;
    BDC_ERID m_tankMixName;
    BDC_ERID m_carrier;
    VariableNumber m_carrierRate;
    VariableNumber m_baseSolutionRate;
    bool m_tankMixLock = false;
    VariableNumber m_applicationRate;
    DefinedTypeValue m_rateBasisValue;
    VariableNumber m_depth;
    FDSRContextControllerSettings m_controllerSettings;
    FDSRContextPrescription m_prescription;
};
