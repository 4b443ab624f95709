#pragma once

#include <cstdint>
#include <vector>

#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTObject.hpp"

class VTObjectServices;

// A bitmap of the pool, decoded once into a surface of its own and then only
// copied to the screen: straight, or stretched to the displayed width. Fill
// attributes tile the same surface as a pattern.
class VTPictureGraphic : public VTDisplayable {
public:
    enum Format : std::uint8_t { kMonochrome = 0, kSixteenColours = 1, kColours256 = 2 };
    enum Options : std::uint8_t { kTransparent = 1, kFlashing = 2, kRunLength = 4 };
    // Proprietary attributes: copy an image from a shared data region, draw a
    // map into the picture.
    static constexpr std::uint8_t kAttributeSharedImage = 200;
    static constexpr std::uint8_t kAttributeMapId = 201;
    // The largest decoded bitmap (rows padded to 4 bytes): sizes come from the
    // pool, and 65535 x 65535 would be 4 GiB. A larger picture stays
    // undecoded and draws nothing.
    static constexpr std::uint64_t kMaxDecodedBytes = 8u << 20;
    // The domain a picture attaches shared image regions with.
    static constexpr std::uint32_t kSharedImageDomain = static_cast<std::uint32_t>(-16);

    VTPictureGraphic() = default;
    // The copy decodes its own surface.
    VTPictureGraphic(const VTPictureGraphic& other);
    VTPictureGraphic& operator=(const VTPictureGraphic&) = delete;
    ~VTPictureGraphic() override;

    std::uint8_t GetType() const override { return VT_TYPE_PICTURE_GRAPHIC; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override;
    std::uint32_t CheckReferences() override;
    std::uint32_t CheckBackgroundColour(std::uint8_t colour) override;
    std::uint32_t SetBackgroundColour(std::uint8_t colour) override;
    // The height given is not kept: it follows from the width.
    std::uint32_t ChangeSize(std::uint16_t width, std::uint16_t height) override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;

    // Makes the picture a bitmap of that size, unscaled: raw data of width x
    // height bytes copied from data (uninitialised without data). Format,
    // options and surface stay as they are.
    virtual void SetImage(const std::uint8_t* data, std::uint16_t width, std::uint16_t height);

    std::uint16_t GetActualWidth() const { return m_actualWidth; }
    std::uint16_t GetActualHeight() const { return m_actualHeight; }
    std::uint8_t GetFormat() const { return m_format; }
    std::uint8_t GetOptions() const { return m_options; }
    std::uint8_t GetTransparencyColour() const { return m_transparencyColour; }
    std::uint16_t GetMapId() const { return m_mapId; }
    const std::vector<std::uint8_t>& GetRawData() const { return m_rawData; }
    // The decoded bitmap; not valid when nothing could be decoded.
    const VTGALWin32& GetSurface() const { return m_surface; }
    // The surface a fill tiles, or null when the picture is undecoded.
    const VTGALWin32* GetPattern() const { return m_surface.IsValid() ? &m_surface : nullptr; }

private:
    void Decode();
    void UpdateDisplayedHeight();
    std::uint16_t DisplayedHeightFor(std::uint16_t width) const;
    bool IsProprietaryPool() const;
    // The bytes a shared image of the actual size takes.
    std::uint64_t SharedImageBytes() const;
    std::uint32_t CheckSharedImage(std::uint32_t regionId) const;
    std::uint32_t CopySharedImage(std::uint32_t regionId);
    void SetFlashing(bool flashing);
    // Has the map engine draw the map into the surface; with the frame-rate
    // display on, the render's rate goes over the map.
    void RenderMap(VTObjectServices& services);

    std::uint16_t m_actualWidth = 0;
    std::uint16_t m_actualHeight = 0;
    std::uint8_t m_format = kColours256;
    std::uint8_t m_options = 0;
    std::uint8_t m_transparencyColour = 1;
    std::vector<std::uint8_t> m_rawData;
    VTGALWin32 m_surface;
    std::uint16_t m_mapId = 0;
    // The smoothed frame rate of this picture's map renders.
    float m_fpsAverage = 0;
    bool m_flashingRegistered = false;
};

// Decodes a picture's raw data into rows of palette indexes, each row padded
// to the stride: what the picture's surface is made of. Never reads past the
// raw data; pixels it has no data for stay 0.
void VTDecodePicture(const std::uint8_t* raw, std::uint32_t rawLength, std::uint8_t format, bool runLength,
                     std::uint32_t width, std::uint32_t height, std::uint8_t* pixels, std::uint32_t stride);
