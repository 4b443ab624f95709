#pragma once

#include <cstdint>
#include <vector>

#include "VIAPI/VIMacroRef.hpp"
#include "VIAPI/VIObject.hpp"

class VIPictureGraphic : public VIObject {
public:
    // The terminal takes no picture above this from a shared region.
    static constexpr std::uint64_t kMaxSharedBytes = 8u << 20;

    // The raw data (length bytes) goes as given, before the macros.
    VIPictureGraphic(VIObjectPool* pool, std::uint16_t id, std::uint16_t width, std::uint16_t actualWidth,
                     std::uint16_t actualHeight, std::uint8_t format, std::uint8_t options,
                     std::uint8_t transparencyColour, std::uint32_t length, const std::uint8_t* rawData,
                     const std::vector<VIMacroRef>& macros = {});
    VIPictureGraphic(VIObjectPool* pool, std::uint16_t id);
    // Detaches and deletes the shared region.
    ~VIPictureGraphic() override;

    std::uint8_t GetType() const override { return 20; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeOptions(std::uint8_t options);
    virtual std::uint32_t ChangeTransparencyColour(std::uint8_t colour);
    virtual std::uint32_t ChangeWidth(std::uint16_t width);
    virtual std::uint32_t OnChangeOptionsResponse(std::uint8_t options, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeTransparencyColourResponse(std::uint8_t colour, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeWidthResponse(std::uint16_t width, std::uint8_t errorCode);
    // The terminal copies the picture out of the shared region.
    virtual std::uint32_t RefreshFromSharedBuffer();
    // The terminal draws the map of that id into the picture.
    virtual std::uint32_t ChangeMapId(std::uint32_t mapId);

    // A named region of width x height bytes (one a pixel; width is the row
    // length padded to a multiple of 4, as the terminal reads it), attached
    // for the application to draw into. Null when the object has a region
    // already, when the size is 0 or above kMaxSharedBytes, or when the
    // region cannot be made.
    void* CreateSharedBuffer(const char* name, std::uint32_t width, std::uint32_t height);
    std::uint32_t GetSharedRegionId() const { return m_regionId; }

private:
    std::uint32_t m_regionId = 0;
};
