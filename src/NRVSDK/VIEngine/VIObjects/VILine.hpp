#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "VIAPI/VIMacroRef.hpp"
#include "VIAPI/VIObject.hpp"

class VILine : public VIObject {
public:
    VILine(VIObjectPool* pool, std::uint16_t id, std::uint16_t lineAttributesId, std::uint16_t width,
           std::uint16_t height, std::uint8_t direction, const std::vector<VIMacroRef>& macros = {});
    VILine(VIObjectPool* pool, std::uint16_t id);

    std::uint8_t GetType() const override { return 13; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeHeight(std::uint16_t height);
    virtual std::uint32_t ChangeLineAttributes(std::uint16_t lineAttributesId);
    virtual std::uint32_t ChangeLineDirection(bool direction);
    virtual std::uint32_t ChangeSize(std::uint16_t width, std::uint16_t height);
    virtual std::uint32_t ChangeWidth(std::uint16_t width);
    virtual std::uint32_t ChangeEndPoint(std::uint16_t width, std::uint16_t height, std::uint8_t direction);
    virtual std::uint32_t OnChangeHeightResponse(std::uint16_t height, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeLineAttributesResponse(std::uint16_t lineAttributesId, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeLineDirectionResponse(std::uint8_t direction, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeSizeResponse(std::uint16_t width, std::uint16_t height, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeEndPointResponse(std::uint16_t width, std::uint16_t height, std::uint8_t direction,
                                                   std::uint8_t errorCode);
    virtual std::uint32_t OnChangeWidthResponse(std::uint16_t width, std::uint8_t errorCode);

    // The direction of the last end point sent (the last sent value holds
    // width and height).
    std::uint8_t GetLastSentDirection() const { return m_lastDirection.load(); }

private:
    std::atomic<std::uint8_t> m_lastDirection{0};
};
