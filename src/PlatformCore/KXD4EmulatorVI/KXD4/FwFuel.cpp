/*
 * Keeps the fuel rate and the fuel per area, either estimated from engine load and speed or taken
 * from a measured rate. The first measured rate sets fuelMeasured, which stops the estimate until
 * FuelReset. Both ways end in FuelOutputs, which converts to the units set in the EEPROM.
 */
#include "KXD4/FwFuel.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwWork.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

FuelState g_fuel;

}  // namespace

FuelState& Fuel()
{
    return g_fuel;
}

void FuelReset()
{
    g_fuel = FuelState{};
}

void FuelEstimate()
{
    // Every measured rate that arrived since the last pass is shown.
    if (CanIn().fuelRateReceived.exchange(false, std::memory_order_acquire))
        FuelMeasured(CanIn().gpsStatus.load());
    if (g_fuel.fuelMeasured)
        return;
    const std::uint32_t k = Spd().fuelLoadFactor * 625u / 1000;
    const std::uint32_t x = k * Spd().fuelLoadValue;
    const std::uint32_t engine = Spd().ccdEngineSpeed != 0 ? Spd().ccdEngineSpeed : CanIn().engineSpeed.load();
    g_fuel.fuelLoadSum += x / 50 - g_fuel.fuelLoadSum / 8;
    // A running sum that loses an eighth as it gains each new value. A steady speed of 2000 adds
    // 4000 until the sum holds at 32000, and a sixteenth of that is 2000 again.
    g_fuel.fuelSpeedSum += 2 * engine - g_fuel.fuelSpeedSum / 8;
    g_fuel.fuelLoadAvg = static_cast<std::uint16_t>(g_fuel.fuelLoadSum / 16);
    g_fuel.fuelSpeedAvg = static_cast<std::uint16_t>(static_cast<std::uint16_t>(g_fuel.fuelSpeedSum) / 16);
    const std::uint32_t f = static_cast<std::uint32_t>(g_fuel.fuelLoadAvg) * g_fuel.fuelSpeedAvg / 835 * 60 / 100;
    FuelOutputs(f);
}

void FuelMeasured(std::uint16_t rate)
{
    g_fuel.fuelMeasured = true;
    FuelOutputs(rate);
}

void FuelOutputs(std::uint32_t f)
{
    const bool metric = EeMetric();
    g_fuel.fuelRate = static_cast<std::uint16_t>(metric ? f : f * 264 / 1000);
    const std::uint32_t width = WorkWidthCm();
    const std::uint32_t speed = Spd().groundSpeed;
    // Both are divisors below, so a standstill or zero width reports 0.
    if (width == 0 || speed == 0) {
        g_fuel.fuelPerArea = 0;
        return;
    }
    const std::uint32_t a = f * 10000 / width * 1000 / speed;
    g_fuel.fuelPerArea = static_cast<std::uint16_t>(metric ? a : a * 1069 / 10000);
}
