#pragma once

#include "CAN_Implements/CAN_60_61_Implement.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

#include <cstdint>

// The liquid variable-rate controller at 0xCE: one or two liquid meters,
// configured step by step once the controller has said it is one (machine
// type 1), with the totals of the first meter.
class CAN_VRF : public CAN_60_61_Implement {
public:
    static constexpr std::uint8_t MACHINE_TYPE_VRF = 1;
    // Totals structures taken for the start point's zeros.
    static constexpr std::uint32_t TOTALS_SKIP = 4;

    CAN_VRF();
    ~CAN_VRF() override = default;

    void ProcessCurrentState() override;
    void RestartConfiguration() override;
    std::span<const std::uint16_t> GetExpectedMessageTable() const override;
    void HANDLER_CAN61Type1(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type2(const CAN_MessageBase& message) override;
    void HandleType11Structure(const Type11Sequence_T& sequence) override;
    bool SendType11Sequence(Type11Sequence_T sequence) override;
    std::string GetUnitDomainId(std::int32_t representation) const override;

    std::uint32_t TotalsStamp = 0;
    std::uint32_t TotalsSkipCount = 0;
    VariableNumber VolumeTemplate; // representation 69, "l"
    VariableNumber AreaTemplate;   // representation 67, "m2"
    VariableNumber TimeTemplate;   // representation 72, "sec"

private:
    bool SendAutoRequests();
};
