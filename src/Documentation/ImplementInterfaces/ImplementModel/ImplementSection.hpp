#pragma once

#include "FDSRDataObjects/FDSROffsets.hpp"
#include "ImplementModel/ImplementElement.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

#include <cstdint>

// One switched section of a meter: its width and position, its on/off state
// with the element that documents it, and the waits that turn a requested
// state into a switch only after the implement's on or off delay.
class ImplementSection {
public:
    ImplementSection();
    ImplementSection(const ImplementSection&) = delete;
    ImplementSection& operator=(const ImplementSection&) = delete;

    // Accumulates elapsed (ms) towards the requested state and switches once
    // the wait before this pass had reached the delay; a request that matches
    // the state zeroes both waits. True when the state changed.
    bool ProcessDelay(std::uint32_t elapsed, std::uint32_t onDelay, std::uint32_t offDelay);

    bool IsOn() const;
    std::uint32_t GetSectionId() const { return SectionId; }

    std::uint32_t SectionId;
    VariableNumber Width; // representation 26, "mm"
    FDSROffsets Offsets;
    DefinedTypeValue State; // 1003: 5003 on, 5004 off
    ImplementElement Element;
    std::uint32_t OnWait = 0;
    std::uint32_t OffWait = 0;
    bool Requested = false;
    bool Enabled = true;
};
