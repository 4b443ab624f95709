#pragma once

#include <cstdint>
#include <map>
#include <string>

// Field conditions of the documentation task, each bound by its measurement
// code to the virtual meter whose target element holds its value.
class FDSRLogTaskMeasurements {
public:
    using MeasurementMap = std::map<std::int32_t, std::uint32_t>;

    void AddMeasurement(std::int32_t code, std::uint32_t meterId) { Measurements[code] = meterId; }
    // 0 when the code is not bound.
    std::uint32_t GetMeasurementMeterId(std::int32_t code) const
    {
        auto it = Measurements.find(code);
        return it != Measurements.end() ? it->second : 0;
    }

    MeasurementMap Measurements;
    std::string Text;
};
