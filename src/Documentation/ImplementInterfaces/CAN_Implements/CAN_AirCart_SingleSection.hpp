#pragma once

#include "CAN_Implements/CAN_AirCart.hpp"

// The older air cart controller: one section per meter, the whole meter
// switched on and off. It is asked for its configuration one message type
// at a time: the meters (a mask spread over several messages), the width,
// each meter's configuration and map control, each meter's material.
class CAN_AirCart_SingleSection : public CAN_AirCart {
public:
    CAN_AirCart_SingleSection() = default;
    ~CAN_AirCart_SingleSection() override = default;

    void ProcessCurrentState() override;
    std::span<const std::uint16_t> GetExpectedMessageTable() const override;
    void HANDLER_CAN60Type6(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type2(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type3(const CAN_MessageBase& message) override;
    void HandleType11Structure(const Type11Sequence_T&) override {}
    void HandleSectionCommand(const std::uint8_t* command) override;
    bool IsSectionRecording(const ImplementMeter* meter, const ImplementSection* section) const override;

private:
    bool SendToEveryMeter(std::uint8_t type, std::uint8_t repliesPerMeter);
};
