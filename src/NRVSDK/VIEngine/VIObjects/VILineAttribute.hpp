#pragma once

#include <cstdint>
#include <vector>

#include "VIAPI/VIMacroRef.hpp"
#include "VIAPI/VIObject.hpp"

class VILineAttribute : public VIObject {
public:
    // The width comes before the colour here; the record holds the colour
    // first.
    VILineAttribute(VIObjectPool* pool, std::uint16_t id, std::uint8_t width, std::uint8_t colour, std::uint16_t art,
                    const std::vector<VIMacroRef>& macros = {});
    VILineAttribute(VIObjectPool* pool, std::uint16_t id);

    std::uint8_t GetType() const override { return 24; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeLineAttributes(std::uint8_t colour, std::uint8_t width, std::uint16_t art);
    virtual std::uint32_t ChangeArt(std::uint16_t art);
    virtual std::uint32_t ChangeColour(std::uint8_t colour);
    virtual std::uint32_t ChangeWidth(std::uint8_t width);
    virtual std::uint32_t OnChangeLineAttributesResponse(std::uint8_t colour, std::uint8_t width, std::uint16_t art,
                                                         std::uint8_t errorCode);
    virtual std::uint32_t OnChangeArtResponse(std::uint16_t art, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeColourResponse(std::uint8_t colour, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeWidthResponse(std::uint8_t width, std::uint8_t errorCode);
};
