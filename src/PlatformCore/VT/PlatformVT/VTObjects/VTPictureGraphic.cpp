/*
 * Turns a picture record into a bitmap of one palette index per pixel and draws it straight or
 * stretched. Parse keeps the raw data, derives the displayed height from the width and decodes
 * into m_surface, which Draw then copies. Raw data stays the source for Emit and for copies of the
 * object, while shared images and maps are written to the surface alone. An invalid surface is the
 * common sign for nothing to draw. Attribute changes are checked by CheckAttribute, carried out by
 * SetAttribute and reported through OnChange so that the screen is repainted.
 */
#include "VTObjects/VTPictureGraphic.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/SharedRegionLock.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTGAL/VTFps.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTRecordFields.hpp"

namespace {

constexpr std::uint8_t kErrorFormat = 31;
constexpr std::uint8_t kErrorOptions = 6;
// VTMsgs flag that asks for the stretch warning.
constexpr std::uint32_t kWarnStretch = 4;
// The three option bits together: 1 + 2 + 4. As they are the lowest bits, a value has an unknown
// bit exactly when it is greater than 7.
constexpr std::uint8_t kKnownOptions = 0x07;

// Rounds a row up to a multiple of 4 bytes: a width of 5 gives 8, and a width of 8 stays 8.
std::uint32_t Stride(std::uint32_t width) { return (width + 3) & ~3u; }

std::uint32_t BitsPerPixel(std::uint8_t format)
{
    switch (format) {
    case VTPictureGraphic::kMonochrome:
        return 1;
    case VTPictureGraphic::kSixteenColours:
        return 4;
    // An unknown format is read as one byte per pixel. Parse decodes without testing the format,
    // so a usable answer is needed here; CheckReferences reports the error.
    default:
        return 8;
    }
}

// Pixel k (from the left) of a byte holding 8 / bits pixels, most
// significant first.
std::uint8_t PixelOf(std::uint8_t byte, std::uint32_t bits, std::uint32_t k)
{
    // With 4 bits per pixel, byte 0xA3 gives shift 4 and index 10 for k = 0, then shift 0 and
    // index 3 for k = 1. The caller keeps k below 8 / bits, or the shift would wrap around.
    const std::uint32_t shift = 8 - bits * (k + 1);
    return static_cast<std::uint8_t>((byte >> shift) & ((1u << bits) - 1));
}

// Uses of the value bytes of run-length data, pair by pair.
class RunReader {
public:
    RunReader(const std::uint8_t* raw, std::uint32_t length, std::uint32_t zeroCount)
        : m_raw(raw), m_length(length), m_zeroCount(zeroCount)
    {
    }

    bool NextUse(std::uint8_t& value)
    {
        // A new pair is read only when the last one is used up. The bytes 3, 7 yield the value 7
        // three times, and the fourth call reads the next count.
        if (m_usesLeft == 0) {
            if (m_position >= m_length)
                return false;
            const std::uint32_t count = m_raw[m_position++];
            m_usesLeft = count == 0 ? m_zeroCount : count;
            // A pair cut after its count keeps the previous value.
            if (m_position < m_length)
                m_value = m_raw[m_position++];
        }
        // Cannot wrap below 0: a count of 0 was replaced by m_zeroCount, which is 256 or 65536, so
        // at least one use is left here.
        --m_usesLeft;
        value = m_value;
        return true;
    }

private:
    const std::uint8_t* m_raw;
    std::uint32_t m_length;
    std::uint32_t m_zeroCount;
    std::uint32_t m_position = 0;
    std::uint32_t m_usesLeft = 0;
    std::uint8_t m_value = 0;
};

} // namespace

// Writes width indexes into each row and leaves the padding up to the stride alone. The caller
// provides stride x height bytes. When the data runs out, decoding stops at once and the remaining
// pixels keep what the buffer held.
void VTDecodePicture(const std::uint8_t* raw, std::uint32_t rawLength, std::uint8_t format, bool runLength,
                     std::uint32_t width, std::uint32_t height, std::uint8_t* pixels, std::uint32_t stride)
{
    if (raw == nullptr || rawLength == 0)
        return;
    const std::uint32_t bits = BitsPerPixel(format);
    // A byte holds 8, 2 or 1 pixels for 1, 4 or 8 bits each.
    const std::uint32_t perByte = 8 / bits;
    if (runLength) {
        // A count of 0 is the largest the decoders' counters hold: 256 uses of
        // an 8-bit byte, 65536 of a packed one.
        RunReader runs(raw, rawLength, bits == 8 ? 256 : 65536);
        for (std::uint32_t y = 0; y < height; ++y) {
            // The offset is computed in 64 bits, as the product of two 32-bit values could wrap
            // and point back into earlier rows.
            std::uint8_t* row = pixels + std::uint64_t{y} * stride;
            // A use cut by the row's end is spent: the next row starts afresh.
            for (std::uint32_t x = 0; x < width;) {
                // Each use supplies one whole byte of pixels. A 16-colour row of width 5 takes
                // three uses and ignores the low half of the third. Uses still left in the run
                // carry on into the next row.
                std::uint8_t value = 0;
                if (!runs.NextUse(value))
                    return;
                for (std::uint32_t k = 0; k < perByte && x < width; ++k)
                    row[x++] = PixelOf(value, bits, k);
            }
        }
        return;
    }
    // Packed rows start on a byte; 8-bit rows run back to back.
    const std::uint64_t rowBytes = (std::uint64_t{width} * bits + 7) / 8;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = pixels + std::uint64_t{y} * stride;
        // A monochrome row of 10 pixels takes 2 bytes, so row 3 starts at byte 6, whatever the
        // unused bits of the rows before it hold.
        const std::uint64_t first = y * rowBytes;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint64_t at = first + x / perByte;
            // Offsets never go down from one pixel to the next, so once one is past the data, all
            // later ones are too and the whole decoding can end.
            if (at >= rawLength)
                return;
            row[x] = PixelOf(raw[at], bits, x % perByte);
        }
    }
}

// Registration for flashing is not copied and starts as false, so destroying the copy does not
// remove an entry the original made. The surface is rebuilt from the raw data: a shared image or
// map drawn into the original's surface does not come along.
VTPictureGraphic::VTPictureGraphic(const VTPictureGraphic& other)
    : VTDisplayable(other),
      m_actualWidth(other.m_actualWidth),
      m_actualHeight(other.m_actualHeight),
      m_format(other.m_format),
      m_options(other.m_options),
      m_transparencyColour(other.m_transparencyColour),
      m_rawData(other.m_rawData),
      m_mapId(other.m_mapId)
{
    Decode();
}

// Withdraws the registration, so that the services do not keep flashing an object that is gone.
VTPictureGraphic::~VTPictureGraphic() { SetFlashing(false); }

void VTPictureGraphic::SetFlashing(bool flashing)
{
    VTObjectServices* services = VTGetObjectServices();
    // An existing registration is removed before a new one is made, so calling this twice with
    // true does not register the picture twice. Without services the flag ends up false, since
    // nothing was added.
    if (m_flashingRegistered && services != nullptr)
        services->RemoveFlashingObject(GetPoolId(), GetObjectId());
    m_flashingRegistered = false;
    if (flashing && services != nullptr) {
        services->AddFlashingObject(GetPoolId(), GetObjectId());
        m_flashingRegistered = true;
    }
}

std::uint32_t VTPictureGraphic::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint16_t width = 0;
    std::uint8_t lengthBytes[4] = {};
    std::uint8_t macroCount = 0;
    reader.Read(width);
    reader.Read(m_actualWidth);
    reader.Read(m_actualHeight);
    reader.Read(m_format);
    reader.Read(m_options);
    reader.Read(m_transparencyColour);
    for (std::uint8_t& byte : lengthBytes)
        reader.Read(byte);
    reader.Read(macroCount);
    // The record holds only the displayed width. The height is 0 until UpdateDisplayedHeight works
    // it out from the actual size.
    SetSize(width, 0);
    SetMacroCount(macroCount);
    if (reader.Failed())
        return reader.Result();
    // Least significant byte first: 0x10, 0x27, 0, 0 is 10000. The last byte is widened to
    // unsigned before the shift, as a value of 128 or more would otherwise reach the sign bit of
    // an int.
    const std::uint32_t length = lengthBytes[0] | (lengthBytes[1] << 8) | (lengthBytes[2] << 16) |
                                 (std::uint32_t{lengthBytes[3]} << 24);
    // Checked before anything is allocated: the length is the sender's word.
    if (length > remaining) {
        // With nothing left, the caller has no bytes to go on parsing, since the position of the
        // next record is unknown.
        remaining = 0;
        return VT_RESULT_NO_MEMORY;
    }
    m_rawData.assign(cursor, cursor + length);
    cursor += length;
    remaining -= length;
    // The result is held back until the end: a failure in the macros is still returned, but the
    // picture is given its height and surface first.
    const std::uint32_t result = ParseMacros(cursor, remaining);
    if (m_actualWidth != 0 && m_actualWidth != width && (VTMetricsGetVTMsgsMode() & kWarnStretch) != 0)
        DebugPrintf("VT: WARNING - PictureGraphic %d in pool %d requires stretch blit, PictureGraphic width = %d, "
                    "Bitmap width = %d.\n",
                    GetObjectId(), GetPoolId(), width, m_actualWidth);
    UpdateDisplayedHeight();
    Decode();
    // Registered last, so that a record refused by the early returns above is not added to the
    // flashing objects.
    if ((m_options & kFlashing) != 0)
        SetFlashing(true);
    return result;
}

std::uint32_t VTPictureGraphic::GetSerializedSize() const
{
    return 16 + static_cast<std::uint32_t>(m_rawData.size()) + VTObjectWithMacros::GetSerializedSize();
}

// Writes the fields in the order Parse reads them. The macro count comes before the raw data, the
// macros themselves after it.
std::uint32_t VTPictureGraphic::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    const auto length = static_cast<std::uint32_t>(m_rawData.size());
    writer.Write(GetWidth());
    writer.Write(m_actualWidth);
    writer.Write(m_actualHeight);
    writer.Write(m_format);
    writer.Write(m_options);
    writer.Write(m_transparencyColour);
    // The 32-bit length goes out as two halves, low half first, to match the byte order Parse puts
    // together.
    writer.Write(static_cast<std::uint16_t>(length));
    writer.Write(static_cast<std::uint16_t>(length >> 16));
    writer.Write(GetMacroCount());
    writer.WriteBytes(m_rawData.data(), length);
    writer.Skip(EmitMacros(writer.At()));
    return writer.Written();
}

// Keeps the bitmap's proportions, rounding down: 100 x 50 shown 150 wide is 75 high. The product
// is taken in 64 bits and capped, so 1 x 1000 shown 100 wide gives 65535 and not a wrapped 100000.
// An actual width of 0 gives 0 instead of a division by zero.
std::uint16_t VTPictureGraphic::DisplayedHeightFor(std::uint16_t width) const
{
    if (m_actualWidth == 0)
        return 0;
    const std::uint64_t height = std::uint64_t{m_actualHeight} * width / m_actualWidth;
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(height, 0xFFFF));
}

void VTPictureGraphic::UpdateDisplayedHeight() { SetSize(GetWidth(), DisplayedHeightFor(GetWidth())); }

void VTPictureGraphic::Decode()
{
    // The old surface is dropped first, so that every early return below leaves an invalid one,
    // which Draw skips and GetPattern answers with null.
    m_surface = VTGALWin32();
    if (m_rawData.empty() || m_actualWidth == 0 || m_actualHeight == 0)
        return;
    const std::uint32_t stride = Stride(m_actualWidth);
    // The limit itself is still allowed: 4096 x 2048 is exactly 8 MiB. The 64-bit product keeps
    // huge sizes from wrapping to a small number that would pass.
    if (std::uint64_t{stride} * m_actualHeight > kMaxDecodedBytes)
        return;
    // Decoded straight into the surface's rows, which have the same stride.
    if (!m_surface.Create(m_actualWidth, m_actualHeight) || m_surface.GetStride() != static_cast<std::int32_t>(stride)) {
        // A surface with another stride cannot be used, because the decoder would place each row
        // at the wrong offset.
        m_surface = VTGALWin32();
        return;
    }
    VTDecodePicture(m_rawData.data(), static_cast<std::uint32_t>(m_rawData.size()), m_format,
                    (m_options & kRunLength) != 0, m_actualWidth, m_actualHeight, m_surface.GetPixels(), stride);
}

// Takes one byte per pixel without row padding. Without data, the bytes already stored stay up to
// the new length and added ones are 0. Nothing is decoded or reported as changed here.
void VTPictureGraphic::SetImage(const std::uint8_t* data, std::uint16_t width, std::uint16_t height)
{
    // The largest product, 65535 x 65535, is 4294836225 and still fits in 32 bits.
    const std::uint32_t length = std::uint32_t{width} * height;
    m_actualWidth = width;
    m_actualHeight = height;
    SetSize(width, height);
    if (data != nullptr)
        m_rawData.assign(data, data + length);
    else
        m_rawData.resize(length);
}

// Both fields are tested even if the first is bad, so the pool's error list gets every finding.
// Without a pool the result alone tells of the error.
std::uint32_t VTPictureGraphic::CheckReferences()
{
    std::uint32_t result = 0;
    VTObjectPool* pool = GetPool();
    if (m_format > kColours256) {
        if (pool != nullptr)
            pool->AddError(GetObjectId(), VT_TYPE_PICTURE_GRAPHIC, kErrorFormat);
        result |= VT_RESULT_INVALID_VALUE;
    }
    if (m_options > kKnownOptions) {
        if (pool != nullptr)
            pool->AddError(GetObjectId(), VT_TYPE_PICTURE_GRAPHIC, kErrorOptions);
        result |= VT_RESULT_INVALID_VALUE;
    }
    return result;
}

bool VTPictureGraphic::IsProprietaryPool() const
{
    VTObjectPool* pool = GetPool();
    return pool != nullptr && pool->IsProprietaryPool();
}

// Shared images have padded rows like the surface: 5 x 2 pixels take 16 bytes, not 10.
std::uint64_t VTPictureGraphic::SharedImageBytes() const
{
    return std::uint64_t{Stride(m_actualWidth)} * m_actualHeight;
}

std::uint32_t VTPictureGraphic::CheckSharedImage(std::uint32_t regionId) const
{
    // A region smaller than the image would be read past its end.
    const std::uint32_t size = SharedData_RegionSize(regionId);
    // A size of 0 is refused on its own, because a picture with an actual width or height of 0
    // needs 0 bytes and would pass the comparison.
    if (size == 0 || size < SharedImageBytes() || SharedImageBytes() > kMaxDecodedBytes)
        return VT_RESULT_OTHER_ERROR;
    return VT_RESULT_SECOND_STAGE;
}

// Repeats the check, since the region or the picture's size can have changed after CheckAttribute.
// The image replaces the surface only; the raw data stays, so a later Decode would bring the old
// bitmap back.
std::uint32_t VTPictureGraphic::CopySharedImage(std::uint32_t regionId)
{
    if (CheckSharedImage(regionId) != VT_RESULT_SECOND_STAGE)
        return VT_RESULT_OTHER_ERROR;
    const auto* image = static_cast<const std::uint8_t*>(SharedData_RegionAttach(kSharedImageDomain, regionId));
    if (image == nullptr)
        return VT_RESULT_OTHER_ERROR;
    // A surface that already has the right size is reused, which spares an allocation for every
    // new image.
    const bool sized = m_surface.IsValid() && m_surface.GetWidth() == m_actualWidth &&
                       m_surface.GetHeight() == m_actualHeight;
    if (sized || m_surface.Create(m_actualWidth, m_actualHeight)) {
        // The owner draws its next picture on its own task meanwhile: the
        // copy takes one whole picture, never one half drawn.
        const std::shared_ptr<std::mutex> content = SharedData_RegionContentLock(regionId);
        // Stays empty when the region has no content lock, and the copy is then made without one.
        // Otherwise the lock is released at the end of this block, before the region is detached.
        std::unique_lock<std::mutex> hold;
        if (content != nullptr)
            hold = std::unique_lock(*content);
        m_surface.Blit(image, static_cast<std::size_t>(SharedImageBytes()));
    }
    // Reached whether or not a surface could be created, so every successful attach is matched by
    // a detach.
    SharedData_RegionDetach(kSharedImageDomain, regionId);
    OnChange(VT_CHANGE_OLD_AREA);
    return 0;
}

// Changes nothing. VT_RESULT_SECOND_STAGE means the value is acceptable and SetAttribute may
// follow. The shared image and the map are offered to proprietary pools only.
std::uint32_t VTPictureGraphic::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    switch (attributeId) {
    case 1:
        return VT_RESULT_SECOND_STAGE;
    case 2:
        // A value of 9 is refused, because 8 is left once the known bits are masked out.
        return (message.GetUCHAR(4) & ~kKnownOptions) != 0 ? VT_RESULT_INVALID_VALUE : VT_RESULT_SECOND_STAGE;
    case 3:
        return CheckColour(m_transparencyColour, message.GetUCHAR(4));
    case kAttributeSharedImage:
        if (!IsProprietaryPool())
            return VT_RESULT_INVALID_ATTRIBUTE;
        return CheckSharedImage(message.GetULONG(4));
    case kAttributeMapId:
        return IsProprietaryPool() ? VT_RESULT_SECOND_STAGE : VT_RESULT_INVALID_ATTRIBUTE;
    default:
        return VTDisplayable::CheckAttribute(attributeId, message);
    }
}

// Repeats the pool and option tests of CheckAttribute, so a direct call cannot get round them.
std::uint32_t VTPictureGraphic::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    bool changed = false;
    switch (attributeId) {
    case 1: {
        const std::uint16_t width = message.GetUSHRT(4);
        if (width != GetWidth()) {
            // Reported once before and once after the resize: the first covers the place the
            // picture leaves, the second the place it now takes.
            OnChange(VT_CHANGE_OLD_AREA);
            SetSize(width, DisplayedHeightFor(width));
            OnChange(VT_CHANGE_NEW_AREA);
        }
        return 0;
    }
    case 2: {
        // With run-length data stored, m_options holds 4: a new value of 3 makes it 7, and a new
        // value of 0 leaves 4.
        const std::uint8_t value = message.GetUCHAR(4);
        if ((value & ~kKnownOptions) != 0)
            return VT_RESULT_INVALID_VALUE;
        // The run-length bit describes the stored data: it is not the
        // sender's to change.
        m_options = static_cast<std::uint8_t>((value & (kTransparent | kFlashing)) | (m_options & kRunLength));
        SetFlashing((m_options & kFlashing) != 0);
        OnChange(VT_CHANGE_FULL_REDRAW);
        return 0;
    }
    case 3: {
        const std::uint32_t result = SetColour(m_transparencyColour, message.GetUCHAR(4), changed);
        if (changed)
            OnChange(VT_CHANGE_OLD_AREA);
        return result;
    }
    case kAttributeSharedImage:
        if (!IsProprietaryPool())
            return VT_RESULT_INVALID_ATTRIBUTE;
        return CopySharedImage(message.GetULONG(4));
    case kAttributeMapId:
        if (!IsProprietaryPool())
            return VT_RESULT_INVALID_ATTRIBUTE;
        // Only notes the request. The map is rendered by the next Draw that gets as far as using
        // it, and the change reported here asks for that draw.
        m_mapId = message.GetUSHRT(4);
        OnChange(VT_CHANGE_OLD_AREA);
        return 0;
    default:
        return VTDisplayable::SetAttribute(attributeId, message);
    }
}

// A picture has no background colour to set, so both the check and the change refuse every value.
std::uint32_t VTPictureGraphic::CheckBackgroundColour(std::uint8_t) { return VT_RESULT_OTHER_ERROR; }
std::uint32_t VTPictureGraphic::SetBackgroundColour(std::uint8_t) { return VT_RESULT_OTHER_ERROR; }

std::uint32_t VTPictureGraphic::ChangeSize(std::uint16_t width, std::uint16_t)
{
    return VTDisplayable::ChangeSize(width, DisplayedHeightFor(width));
}

void VTPictureGraphic::RenderMap(VTObjectServices& services)
{
    // The flag is read once, so a switch during the render neither times half
    // of it nor draws a rate it has not measured.
    const bool fps = VTIsFpsDisplayShown();
    const std::uint32_t start = fps ? TimerServiceGetTimestamp() : 0;
    services.RenderMap(m_mapId, m_surface);
    if (fps)
        VTDrawFps(m_surface, m_fpsAverage, TimerServiceElapsed(start));
}

// The flash phase is tested first, so in the off phase a requested map stays pending and is
// rendered when the picture next shows.
void VTPictureGraphic::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    VTObjectServices* services = VTGetObjectServices();
    if ((m_options & kFlashing) != 0 && services != nullptr && !services->IsFlashPhaseOn())
        return;
    // The map is drawn into the existing surface, whose size it takes. Without a valid surface the
    // request is kept.
    if (m_mapId != 0 && m_surface.IsValid()) {
        if (services != nullptr)
            RenderMap(*services);
        // Later draws show this image until the map is asked for again.
        m_mapId = 0;
    }
    if (!m_surface.IsValid())
        return;
    const bool transparent = (m_options & kTransparent) != 0;
    // Comparing widths is enough: the height is derived from the width, so an equal width gives
    // the actual height and no scaling is needed.
    if (GetWidth() == m_actualWidth)
        surface.Blit(x, y, GetWidth(), GetHeight(), m_surface, 0, 0, transparent, m_transparencyColour);
    else
        surface.StretchBlit(x, y, GetWidth(), GetHeight(), m_surface, 0, 0, m_actualWidth, m_actualHeight,
                            transparent, m_transparencyColour);
}
