#pragma once

#include <cstdint>

#include "VIAPI/VIObject.hpp"

// What every object with children can be asked: move a child by an offset
// or to a place, and hear the answers.
class VIParentObject : public VIObject {
public:
    using VIObject::VIObject;

    // dx, dy from -127 to +128 (each sent plus 127 in one byte).
    virtual std::uint32_t ChangeChildLocation(std::uint16_t childId, std::int32_t dx, std::int32_t dy);
    virtual std::uint32_t ChangeChildPosition(std::uint16_t childId, std::int16_t x, std::int16_t y);
    virtual std::uint32_t OnChangeChildLocationResponse(std::uint16_t childId, std::int16_t dx, std::int16_t dy,
                                                        std::uint8_t errorCode);
    virtual std::uint32_t OnChangeChildPositionResponse(std::uint16_t childId, std::int16_t x, std::int16_t y,
                                                        std::uint8_t errorCode);
};
