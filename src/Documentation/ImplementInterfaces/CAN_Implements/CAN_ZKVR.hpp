#pragma once

#include "CAN_Implements/CAN_60_61_Implement.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

#include <cstdint>

// The maker's seeding controller at 0xC0: seed meters followed by fertilizer
// meters, granular or (by their meter configuration) liquid, configured step
// by step, with seed and fertilizer totals. The rate-controller family's
// master reads its seed meter count and whether a full set of rates came,
// and links a planter to it.
class CAN_ZKVR : public CAN_60_61_Implement {
public:
    static constexpr std::int32_t SEED_METER_KIND = 1;
    static constexpr std::int32_t FERTILIZER_METER_KIND = 2;
    // Totals structures taken for the start point's zeros.
    static constexpr std::uint32_t TOTALS_SKIP = 3;

    CAN_ZKVR();
    ~CAN_ZKVR() override = default;

    void ProcessCurrentState() override;
    void RestartConfiguration() override;
    std::span<const std::uint16_t> GetExpectedMessageTable() const override;
    void HANDLER_CAN60Type5(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type2(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type4(const CAN_MessageBase& message) override;
    void HandleType11Structure(const Type11Sequence_T& sequence) override;
    bool SendType11Sequence(Type11Sequence_T sequence) override;
    std::string GetUnitDomainId(std::int32_t representation) const override;

    bool IsLinkedToMaster() const { return LinkedToMaster; }
    void SetLinkedToMaster(bool linked) { LinkedToMaster = linked; }
    std::uint8_t GetSeedMeterCount() const { return SeedMeterCount; }
    bool AreRatesComplete() const { return RatesComplete; }
    void ClearRatesComplete() { RatesComplete = false; }

    std::uint32_t SeedTotalsStamp = 0;
    std::uint32_t FertilizerTotalsStamp = 0;
    std::uint32_t SeedTotalsSkipCount = 0;
    std::uint32_t FertilizerTotalsSkipCount = 0;
    bool RatesComplete = false;
    std::uint8_t SeedMeterCount = 0;
    bool LinkedToMaster = false;
    VariableNumber CountTemplate;  // representation 70, "seeds"
    VariableNumber MassTemplate;   // representation 68, "kg"
    VariableNumber VolumeTemplate; // representation 69, "l"
    VariableNumber AreaTemplate;   // representation 67, "ac"
    VariableNumber TimeTemplate;   // representation 72, "sec"

private:
    bool SendAutoRequests();
    void AddRateMeter(std::int32_t number, bool seed, bool firstOfKind);
    void SwitchToLiquid(CAN_Meter& meter);
};
