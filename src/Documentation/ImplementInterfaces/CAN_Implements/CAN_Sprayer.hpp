#pragma once

#include "CAN_Implements/CAN_60_61_Implement.hpp"

#include <array>
#include <cstdint>

class T11_ID0x01_SprayerStructuredData_T;

// The maker's sprayer rate controller at 0xE1. It asks for the
// configuration with one pair of request-all frames, builds one meter with a
// section per unit of the controller's section structure, then asks for the
// rates it shows, keeps them, forwards prescriptions (at most one update per
// prescription interval) and section commands, reads the totals when the
// controller keeps them, and restarts after 6 s of silence.
class CAN_Sprayer : public CAN_60_61_Implement {
public:
    static constexpr std::size_t MAX_SECTIONS = 64;
    static constexpr std::uint32_t SILENCE_MS = 6000;
    static constexpr std::uint16_t INTERVAL_BEFORE_MACHINE_INFO = 1000;
    static constexpr std::uint16_t INTERVAL_AFTER_MACHINE_INFO = 200;

    CAN_Sprayer();
    ~CAN_Sprayer() override = default;

    void ApplyPrescriptionRates(MBCRateDataObject* rateDataObject) override;
    void HandleSectionCommand(const std::uint8_t* command) override;
    void ProcessCurrentState() override;
    void RestartConfiguration() override;
    std::span<const std::uint16_t> GetExpectedMessageTable() const override;

    void HANDLER_CAN60Type1(const CAN_MessageBase& message) override;
    void HANDLER_CAN60Type4(const CAN_MessageBase&) override {}
    void HANDLER_CAN60Type5(const CAN_MessageBase& message) override;
    void HANDLER_CAN60Type6(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type1(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type2(const CAN_MessageBase&) override {}
    void HANDLER_CAN61Type3(const CAN_MessageBase&) override {}
    void HANDLER_CAN61Type4(const CAN_MessageBase&) override {}
    void HANDLER_CAN61Type6(const CAN_MessageBase&) override {}
    void HandleType11Structure(const Type11Sequence_T& sequence) override;
    std::string GetUnitDomainId(std::int32_t representation) const override;

    virtual void HandleSectionConfiguration(const T11_ID0x01_SprayerStructuredData_T& structure);
    virtual void HandleTotalsStructure(const Type11Sequence_T& sequence);
    virtual void RequestRateMessages();
    virtual void CheckSectionConfigurationChange(const T11_ID0x01_SprayerStructuredData_T& structure);
    virtual void StoreSectionConfiguration(const T11_ID0x01_SprayerStructuredData_T& structure);
    virtual void CreateMetersAndSections(const T11_ID0x01_SprayerStructuredData_T& structure);
    virtual void SetSectionOffsets(const ImplementMeter::SectionList& sections);
    // Side by side, left to right, across the implement width.
    void SetSectionOffsets(const std::vector<ImplementSection*>& sections);
    virtual void UpdateSectionStates(const T11_ID0x01_SprayerStructuredData_T& structure);
    virtual bool IsTotalsCapable() const { return TotalsCapable; }

    std::uint8_t GetControlMode() const { return ControlMode; }
    std::uint16_t GetPrescriptionInterval() const { return PrescriptionInterval; }

    std::uint8_t ControlMode = 255;
    std::array<std::uint16_t, MAX_SECTIONS> SectionWidths{};
    bool SectionCountChanged = false;
    bool SectionWidthsChanged = false;
    std::uint16_t SectionCount = 0;
    std::uint16_t PrescriptionInterval = 0;
    std::uint32_t TotalsStamp = 0;
    std::uint32_t TotalsSkipCount = 0;
    bool TotalsCapable = false;
    VariableNumber VolumeTemplate; // representation 69, "l"
    VariableNumber AreaTemplate;   // representation 67, "m2"
    VariableNumber TimeTemplate;   // representation 72, "sec"
    std::uint32_t LastPrescriptionTime = 0;

protected:
    // The model below 3 or unknown (255) speaks the older control modes.
    bool IsOlderModel() const { return Model < 3 || Model == 255; }
    // Sets value in the element's own unit and shows it in the meter's
    // display unit.
    void SetElementValue(ImplementElement& element, const ImplementMeter& meter, double value, const char* handler);
    // An element of the meter with its representation, unit and display unit.
    void PrepareElement(ImplementElement* element, std::int32_t tag, const char* unit, const ImplementMeter& meter);
    // A product meter with its control, target, measured and presentation
    // elements and, for a controller that keeps totals, totals of the kinds.
    struct RateMeterKind {
        std::int32_t controlTag;
        std::int32_t targetTag;
        std::int32_t measuredTag;
        const char* unit;
        std::uint8_t rateCode;
        std::int32_t totalsKinds[3];
    };
    CAN_Meter* AddRateMeter(std::int32_t number, const RateMeterKind& kind);
};
