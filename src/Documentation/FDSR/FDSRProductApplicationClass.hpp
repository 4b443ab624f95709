#pragma once

#include <array>
#include <memory>

#include "BDC/BDC_ERID.hpp"
#include "FDSR/FDSRCarrierClass.hpp"
#include "FDSR/FDSRIngredientClass.hpp"
#include "FDSR/FDSROperationClass.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// The product application operations: a single product, or a tank mix of the
// setup data made of a carrier and up to six ingredients, and the rate in
// the operation's units.
class FDSRProductApplicationClass : public FDSROperationClass {
public:
    static constexpr std::uint32_t INGREDIENT_COUNT = 6;
    static constexpr std::uint32_t SINGLE_PRODUCT = 0;
    static constexpr std::uint32_t TANK_MIX = 1;

    FDSRProductApplicationClass(FDSRPrescriptionClass* prescription, FDSRControllerClass* controller);

    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;
    void RefreshScreen(const IPCMessage& message) override;
    void UpdateSummaryScreen(std::uint32_t tabIndex, const FDSRTabRecord& tab) override;
    void UpdatePeriodicValues(std::uint32_t operationId, std::uint32_t controllerType) override;

    FDSRIngredientClass& GetIngredient(std::uint32_t index) { return *m_ingredients.at(index); }
    FDSRCarrierClass& GetCarrier() { return *m_carrier; }
    const BDC_ERID& GetTankMix() const { return m_tankMix; }
    void SetTankMix(const BDC_ERID& mix) { m_tankMix = mix; }
    std::uint32_t GetMixMode() const { return m_mixMode; }
    const VariableNumber& GetRate() const { return m_rate; }
    const VariableNumber& GetDepth() const { return m_depth; }
    const DefinedTypeValue& GetRateBasis() const { return m_rateBasis; }

private:
    void Reset();
    // A tank mix whose carrier rate is of another kind of quantity than what
    // the operation's equipment measures cannot be documented as a mix.
    bool RateUnitFits(std::uint32_t operationId, const VariableNumber& carrierRate) const;
    void UpdateRateUnit();
    void ReadShownValues();

    std::array<std::unique_ptr<FDSRIngredientClass>, INGREDIENT_COUNT> m_ingredients;
    std::unique_ptr<FDSRCarrierClass> m_carrier;
    BDC_ERID m_tankMix;
    // The value of kind 1 and of kind 0 (the application depth).
    DefinedTypeValue m_rateBasis;
    VariableNumber m_depth;
    VariableNumber m_rate;
    std::uint32_t m_mixMode = SINGLE_PRODUCT;
};
