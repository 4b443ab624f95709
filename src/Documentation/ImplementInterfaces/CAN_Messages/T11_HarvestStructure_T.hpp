#pragma once

#include "CAN_Messages/T11_Structure_T.hpp"

#include <cstdint>

// What the harvest monitor's structures share: one built for sending has a
// fixed set, id and frame count; one received is a copy of the sequence whose
// id its class checks, naming the check as the structure's own.
class T11_HarvestStructure_T : public T11_Structure_T {
protected:
    T11_HarvestStructure_T() = default;
    T11_HarvestStructure_T(std::uint8_t destination, std::uint8_t command, std::uint8_t frameCount,
                           std::uint8_t structureId, std::uint8_t version)
    {
        Sequence.Build(destination, command, frameCount, structureId, version);
    }
    T11_HarvestStructure_T(const Type11Sequence_T& sequence, std::uint8_t structureId, const char* check,
                           const char* source, int line);

    // Data bytes a structure of frameCount frames holds.
    static constexpr std::uint32_t DataBytesOf(std::uint8_t frameCount) { return 4u * (frameCount - 2u); }
};
