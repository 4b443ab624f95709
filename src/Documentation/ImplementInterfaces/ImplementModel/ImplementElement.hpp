#pragma once

#include "RepresentationSystem/VariableNumber.hpp"

#include <cstdint>

// One documented value of a meter or a section. Its id is a documentation
// element id, so the implement data object and the run-time object file the
// value under it. The two creation values are the element's maximum and
// resolution, which the families use to scale what a controller reports.
class ImplementElement {
public:
    ImplementElement(double maximum, double resolution);
    virtual ~ImplementElement() = default;
    ImplementElement(const ImplementElement&) = delete;
    ImplementElement& operator=(const ImplementElement&) = delete;

    std::uint32_t GetElementId() const { return ElementId; }
    bool IsEnabled() const { return Enabled; }
    void SetEnabled(bool enabled) { Enabled = enabled; }

    std::uint32_t ElementId;
    VariableNumber Value;
    // The element's delay: how long the controller's value lags the ground;
    // 0 "sec" until a family sets it.
    VariableNumber TimeValue;
    VariableNumber AuxiliaryValue;
    // A family's display template or second reading.
    VariableNumber FurtherValue;
    double Maximum;
    double Resolution;
    bool Enabled = true;
    // Kept for the air cart and the rate-controller master: a hold time or
    // estimate counter, and the time stamp of the last write.
    std::uint32_t Counter = 0;
    std::uint32_t LastWriteTime = 0;
};
