#pragma once

#include <cstdint>

// The fuel rate and the fuel used per area: measured when the tractor sends
// its fuel rate, else estimated from its load frame and the engine speed.

struct FuelState {
    bool fuelMeasured = false;
    std::uint32_t fuelLoadSum = 0;
    std::uint32_t fuelSpeedSum = 0;
    std::uint16_t fuelLoadAvg = 0;
    std::uint16_t fuelSpeedAvg = 0;
    // 0.1 L/h (metric) or 0.1 US gal/h.
    std::uint16_t fuelRate = 0;
    // 0.01 L/ha (metric) or 0.01 US gal/ac.
    std::uint16_t fuelPerArea = 0;
};
FuelState& Fuel();
void FuelReset();

void FuelEstimate();
// rate in tenths of a litre per hour.
void FuelMeasured(std::uint16_t rate);
void FuelOutputs(std::uint32_t rate);
