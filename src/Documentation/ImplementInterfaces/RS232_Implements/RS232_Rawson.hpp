#pragma once

#include "RS232_Implements/RS232_Implement.hpp"

#include <cstdint>

// A step-rate drive (controller type 19): it takes no rate as a number but
// one of 32 steps around the midpoint rate the operator entered, one byte a
// message in both directions (RS232_RawsonMessage_T). Index 16 is the
// midpoint, 0 the highest rate (16 steps above), 31 the lowest (15 below).
// It reports its state whenever it changes and at least every second, so the
// 6 s watchdog also watches a drive that has been configured.
class RS232_Rawson : public RS232_Implement {
public:
    static constexpr std::uint8_t MIDPOINT_INDEX = 16;

    explicit RS232_Rawson(const FDSRControllerParameters& configuration);

    void RestartConfiguration() override;
    void SendPrescriptionRate(ImplementMeter* meter, double rate) override;
    bool CreateMeters() override;
    bool CheckConfiguration() override;

    double RateOfIndex(std::uint8_t index) const;
    // The step nearest the rate; outside the drive's range the nearest end,
    // with status flag 16 raised.
    std::uint8_t IndexOfRate(double rate);

    double GetBaseRate() const { return BaseRate; }
    double GetStep() const { return Step; }
    double GetMinimumRate() const { return MinimumRate; }
    double GetMaximumRate() const { return MaximumRate; }

protected:
    struct MeterUnits {
        std::int32_t kind;
        const char* unit;
        std::uint32_t controlTag;
        std::uint32_t targetTag;
        double maximum;
        double resolution;
    };
    // The meter for the controller parameters; false when they name none.
    virtual bool ChooseMeter(MeterUnits& units) const;
    void OnPortData(const RS232_MessageBase& message) override;
    void OnProcessCurrentState() override;
    bool CheckUnitsAndStep(bool passes);

    double BaseRate = 0.0;
    double Step = 0.0;
    double MinimumRate = 0.0;
    double MaximumRate = 0.0;
};

// A New Leader controller (controller type 23): the step drive's protocol
// on a granular spreader with step size 3 on channel 1.
class RS232_NewLeader : public RS232_Rawson {
public:
    explicit RS232_NewLeader(const FDSRControllerParameters& configuration) : RS232_Rawson(configuration) {}

    bool CheckConfiguration() override;

protected:
    bool ChooseMeter(MeterUnits& units) const override;
};
