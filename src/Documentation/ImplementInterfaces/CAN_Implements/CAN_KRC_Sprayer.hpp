#pragma once

#include "CAN_Implements/CAN_Sprayer.hpp"

#include <cstdint>
#include <vector>

class CAN_KRC_SectionGeometry;
class CAN_KRC_SectionStatus;

// One mode of the rate-controller family at 0xCC (modes 0 to 2 sprayers, 3
// the anhydrous-ammonia tool, 4 the planter). The family's master asks the
// controller for everything; the mode object requests nothing itself. It
// builds the meters the implement configuration wants from their meter
// configurations, and comes online with the first section layout once every
// wanted meter is there. It then follows the controller's section states,
// sends section commands and prescription rates, and starts over after 6 s
// of silence. The master may join a planter with a seeding controller that
// monitors the same machine.
class CAN_KRC_Sprayer : public CAN_Sprayer {
public:
    static constexpr std::int32_t KRC_IMPLEMENT_TYPE = 16;
    static constexpr std::int32_t KRC_MACHINE_TYPE = 10;
    static constexpr std::uint16_t RATE_UPDATE_PERIOD_MS = 200;
    static constexpr std::uint32_t KRC_CONTROL_FREQUENCY = 5;
    // Meter numbers that a mask byte can want.
    static constexpr std::uint8_t HIGHEST_METER = 7;

    // What a mode's meters are made of, and the record the display's
    // pages read of it.
    struct ModeConstants {
        std::int32_t meterKind;
        // The map-rate unit code of the meter unit.
        std::uint8_t rateCode;
        std::int32_t meterRepresentation;
        const char* meterUnit;
        const char* rateUnitNonMetric;
        const char* rateUnitMetric;
        std::int32_t controlRepresentation;
        std::int32_t targetRepresentation;
        std::int32_t measuredRepresentation;
        std::int32_t quantityRepresentation;
        const char* quantityUnit;
        std::int32_t totalsType;
    };
    struct ParameterBlock {
        std::int32_t first = 1;
        std::int32_t second = 5;
        std::int32_t meterKind = 0;
        std::int32_t meterLimit = 0;
        std::int32_t meterRepresentation = 0;
        const char* meterUnit = "";
        const char* rateUnitNonMetric = "";
        const char* rateUnitMetric = "";
        std::int32_t controlRepresentation = 0;
        std::int32_t targetRepresentation = 0;
        std::int32_t measuredRepresentation = 0;
        std::uint16_t values[6] = {1000, 1000, 1000, 1000, 1000, 200};
        std::int32_t third = 1;
        std::int32_t totalsType = 0;
        std::uint32_t presentationDelayMs = 0;
        double elementMaximum = 32000.0;
        double elementResolution = 1.0;
        std::int32_t last = 3;
    };

    static const ModeConstants SPRAYER;
    static const ModeConstants NH3_TOOL;
    static const ModeConstants PLANTER;

    explicit CAN_KRC_Sprayer(std::int32_t mode, const ModeConstants& constants = SPRAYER);
    ~CAN_KRC_Sprayer() override = default;

    // Waits for the controller's answers to the master's requests: nothing
    // is sent and no timer runs until they come.
    void RestartConfiguration() override;
    void Reset() override;
    void ProcessCurrentState() override;
    void OnTimer(std::uint32_t timerId) override;
    // At most one update per rate-update period, less the controller's
    // slack.
    void ApplyPrescriptionRates(MBCRateDataObject* rateDataObject) override;
    void HandleSectionCommand(const std::uint8_t* command) override;
    std::string GetUnitDomainId(std::int32_t representation) const override;

    void HANDLER_CAN61Type1(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type2(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type3(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type4(const CAN_MessageBase& message) override;
    void HANDLER_CAN61Type6(const CAN_MessageBase& message) override;
    void HandleType11Structure(const Type11Sequence_T& sequence) override;

    // Every wanted meter is there.
    bool IsConfigured() const;
    CAN_Meter* CreateKRCMeter(std::uint8_t meterNumber);
    void OnSectionGeometry(const CAN_KRC_SectionGeometry& geometry);
    void OnSectionStatus(const CAN_KRC_SectionStatus& status);
    const ParameterBlock& GetParameterBlock() const { return Parameters; }

    bool IsReady() const { return Configured; }
    std::uint8_t GetWantedMeters() const { return WantedMeters; }
    std::uint8_t GetConfiguredMeters() const { return ConfiguredMeters; }
    // With an id: whether the join concerns that implement (the seeding
    // controller it is joined with).
    bool IsJoinedWithSeedingController() const { return JoinedWith != 0; }
    bool IsJoinedWithSeedingController(std::uint32_t implementId) const
    {
        return JoinedWith != 0 && JoinedWith == implementId;
    }
    void JoinWithSeedingController(std::uint32_t implementId) { JoinedWith = implementId; }
    // 1 while the seeding controller's own sections covered less than the
    // planter's.
    void SetPartialCoverage(std::uint8_t value) { PartialCoverage = value; }
    std::uint8_t GetPartialCoverage() const { return PartialCoverage; }
    std::int32_t GetModelNumber() const { return ModelNumber; }

protected:
    CAN_Meter* FindMeterByNumber(std::uint8_t number) const;

    const std::int32_t ModelNumber;
    const ModeConstants& Constants;
    ParameterBlock Parameters;
    std::uint8_t WantedMeters = 0;
    std::uint8_t ConfiguredMeters = 0;
    std::uint32_t JoinedWith = 0;
    std::uint8_t PartialCoverage = 0;
};
