#pragma once

#include <cstdint>
#include <vector>

#include "VIAPI/VIMacroRef.hpp"
#include "VIAPI/VIObject.hpp"

class VIFillAttribute : public VIObject {
public:
    VIFillAttribute(VIObjectPool* pool, std::uint16_t id, std::uint8_t type, std::uint8_t colour,
                    std::uint16_t patternId, const std::vector<VIMacroRef>& macros = {});
    VIFillAttribute(VIObjectPool* pool, std::uint16_t id);

    std::uint8_t GetType() const override { return 25; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeFillAttributes(std::uint8_t type, std::uint8_t colour, std::uint16_t patternId);
    virtual std::uint32_t ChangeColour(std::uint8_t colour);
    virtual std::uint32_t ChangePattern(std::uint16_t patternId);
    virtual std::uint32_t ChangeType(std::uint8_t type);
    virtual std::uint32_t OnChangeFillAttributesResponse(std::uint8_t type, std::uint8_t colour,
                                                         std::uint16_t patternId, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeColourResponse(std::uint8_t colour, std::uint8_t errorCode);
    virtual std::uint32_t OnChangePatternResponse(std::uint16_t patternId, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeTypeResponse(std::uint8_t type, std::uint8_t errorCode);
};
