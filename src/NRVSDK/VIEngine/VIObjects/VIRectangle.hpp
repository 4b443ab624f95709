#pragma once

#include <cstdint>
#include <vector>

#include "VIAPI/VIMacroRef.hpp"
#include "VIAPI/VIObject.hpp"

class VIRectangle : public VIObject {
public:
    VIRectangle(VIObjectPool* pool, std::uint16_t id, std::uint16_t lineAttributesId, std::uint16_t width,
                std::uint16_t height, std::uint8_t lineSuppression, std::uint16_t fillAttributesId,
                const std::vector<VIMacroRef>& macros = {});
    VIRectangle(VIObjectPool* pool, std::uint16_t id);

    std::uint8_t GetType() const override { return 14; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeFillAttributes(std::uint16_t fillAttributesId);
    virtual std::uint32_t ChangeHeight(std::uint16_t height);
    virtual std::uint32_t ChangeLineAttributes(std::uint16_t lineAttributesId);
    virtual std::uint32_t ChangeLineSuppression(std::uint8_t suppression);
    virtual std::uint32_t ChangeSize(std::uint16_t width, std::uint16_t height);
    virtual std::uint32_t ChangeWidth(std::uint16_t width);
    virtual std::uint32_t OnChangeFillAttributesResponse(std::uint16_t fillAttributesId, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeHeightResponse(std::uint16_t height, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeLineAttributesResponse(std::uint16_t lineAttributesId, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeLineSuppressionResponse(std::uint8_t suppression, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeSizeResponse(std::uint16_t width, std::uint16_t height, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeWidthResponse(std::uint16_t width, std::uint8_t errorCode);
};
