#pragma once

#include "CAN_Implements/CAN_AirCart.hpp"

class T11_ID0x01_SectionConfig_T;
class T11_ID0x06_SectionStatus_T;

// The newer air cart controller: several sections per meter. One request
// brings everything: per meter its section layout (a Type 11 structure),
// configuration, material and map control; once configured it reports each
// section's state as a Type 11 structure and takes section commands as one.
class CAN_AirCart_MultiSection : public CAN_AirCart {
public:
    static constexpr std::uint8_t MIN_SECTIONS = 2;
    static constexpr std::uint8_t MAX_SECTIONS = 8;
    // Replies of the request for everything, per meter.
    static constexpr std::uint8_t REPLIES_PER_METER = 4;
    // A zero metered rate is held while the reports after the last nonzero
    // one lasted less than the off delay; this much past it the hold stops
    // growing.
    static constexpr std::uint32_t HOLD_MARGIN_MS = 200;

    CAN_AirCart_MultiSection() = default;
    ~CAN_AirCart_MultiSection() override = default;

    void ProcessCurrentState() override;
    std::span<const std::uint16_t> GetExpectedMessageTable() const override;
    void HANDLER_CAN60Type4(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type1(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type2(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type3(const CAN_MessageBase& message) override;
    void HandleType11Structure(const Type11Sequence_T& sequence) override;
    void HandleSectionCommand(const std::uint8_t* command) override;
    bool IsSectionRecording(const ImplementMeter* meter, const ImplementSection* section) const override;

    void HandleCAN61Type11Structure01(const T11_ID0x01_SectionConfig_T& structure);
    void HandleSectionStatus(const T11_ID0x06_SectionStatus_T& structure);
};
