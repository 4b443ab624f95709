#pragma once

#include <cstdint>
#include <vector>

#include "VIAPI/VIMacroRef.hpp"
#include "VIObjects/VIObjectRef.hpp"
#include "VIObjects/VIParentObject.hpp"

class VIContainer : public VIParentObject {
public:
    // Creating: appends the container's record to the pool data.
    VIContainer(VIObjectPool* pool, std::uint16_t id, std::uint16_t width, std::uint16_t height, std::uint8_t hidden,
                const VIChildList& children, const std::vector<VIMacroRef>& macros = {});
    // Wrapping: an object of the loaded pool file.
    VIContainer(VIObjectPool* pool, std::uint16_t id);

    std::uint8_t GetType() const override { return 3; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeSize(std::uint16_t width, std::uint16_t height);
    // The terminal's group flag of the container (0 or 1).
    virtual std::uint32_t SetGroupFlag(bool flag);
    virtual std::uint32_t HideShow(bool show);
    virtual std::uint32_t OnChangeSizeResponse(std::uint16_t width, std::uint16_t height, std::uint8_t errorCode);
    virtual std::uint32_t OnHideShowResponse(std::uint8_t shown, std::uint8_t errorCode);
};
