/*
 * Builds the drawing, bar graph, meter, picture and auxiliary objects. A conversion operator fills
 * a Body with the fields in wire order and hands it to Raw, which puts id and type code in front.
 * Pictures take one more step: pixels are packed to the format's bit depth and, if the options ask
 * for it, run-length encoded before their size is written.
 */
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"

namespace vtpoolwriter {
namespace {

// A record body, little-endian.
class Body {
public:
    Body& U8(std::uint8_t value)
    {
        m_bytes.push_back(value);
        return *this;
    }
    Body& U16(std::uint16_t value) { return U8(static_cast<std::uint8_t>(value)).U8(static_cast<std::uint8_t>(value >> 8)); }
    Body& U32(std::uint32_t value) { return U16(static_cast<std::uint16_t>(value)).U16(static_cast<std::uint16_t>(value >> 16)); }
    Body& Append(const Bytes& bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Body& Macros(const std::vector<MacroRef>& macros)
    {
        for (const MacroRef& macro : macros)
            U8(macro.event).U8(macro.macro);
        return *this;
    }
    // Returns a reference into this object, so use it while the Body is alive; Raw copies the
    // bytes.
    const Bytes& Get() const { return m_bytes; }

private:
    Bytes m_bytes;
};

std::uint8_t Count(std::size_t n) { return static_cast<std::uint8_t>(n); }

} // namespace

OutputLine::operator Bytes() const
{
    Body body;
    body.U16(m_line).U16(m_width).U16(m_height).U8(m_direction).U8(Count(m_macros.size())).Macros(m_macros);
    return Raw(m_id, 13, body.Get());
}

OutputRectangle::operator Bytes() const
{
    Body body;
    body.U16(m_line).U16(m_width).U16(m_height).U8(m_suppression).U16(m_fill);
    body.U8(Count(m_macros.size())).Macros(m_macros);
    return Raw(m_id, 14, body.Get());
}

OutputEllipse::operator Bytes() const
{
    Body body;
    body.U16(m_line).U16(m_width).U16(m_height).U8(m_type).U8(m_start).U8(m_end).U16(m_fill);
    body.U8(Count(m_macros.size())).Macros(m_macros);
    return Raw(m_id, 15, body.Get());
}

OutputPolygon::operator Bytes() const
{
    Body body;
    body.U16(m_width).U16(m_height).U16(m_line).U16(m_fill).U8(m_type);
    // Both counts precede the points, which take four bytes each.
    body.U8(Count(m_points.size())).U8(Count(m_macros.size()));
    for (const Point& point : m_points)
        body.U16(point.first).U16(point.second);
    body.Macros(m_macros);
    return Raw(m_id, 16, body.Get());
}

Meter::operator Bytes() const
{
    Body body;
    body.U16(m_width).U8(m_needle).U8(m_border).U8(m_arc).U8(m_options).U8(m_ticks).U8(m_start).U8(m_end);
    body.U16(m_minimum).U16(m_maximum).U16(m_variable).U16(m_value);
    body.U8(Count(m_macros.size())).Macros(m_macros);
    return Raw(m_id, 17, body.Get());
}

LinearBarGraph::operator Bytes() const
{
    Body body;
    body.U16(m_width).U16(m_height).U8(m_colour).U8(m_target).U8(m_options).U8(m_ticks);
    // The target's variable and value follow the bar's own pair. In an arched graph the bar width
    // also goes in front of the minimum.
    body.U16(m_minimum).U16(m_maximum).U16(m_variable).U16(m_value).U16(m_targetVariable).U16(m_targetValue);
    body.U8(Count(m_macros.size())).Macros(m_macros);
    return Raw(m_id, 18, body.Get());
}

ArchedBarGraph::operator Bytes() const
{
    Body body;
    body.U16(m_width).U16(m_height).U8(m_colour).U8(m_target).U8(m_options).U8(m_start).U8(m_end);
    body.U16(m_barWidth).U16(m_minimum).U16(m_maximum).U16(m_variable).U16(m_value);
    body.U16(m_targetVariable).U16(m_targetValue);
    body.U8(Count(m_macros.size())).Macros(m_macros);
    return Raw(m_id, 19, body.Get());
}

// Expects one byte per pixel, row by row, with at least width * height entries.
Bytes PackPixels(const Bytes& pixels, std::uint16_t width, std::uint16_t height, std::uint8_t format)
{
    const unsigned bits = format == 0 ? 1 : format == 1 ? 4 : 8;
    Bytes packed;
    for (std::size_t y = 0; y < height; ++y) {
        unsigned used = 0;
        std::uint8_t byte = 0;
        for (std::size_t x = 0; x < width; ++x) {
            // Keeps the low bits that fit the format, so a stray high bit cannot spill into the
            // neighbouring pixel.
            const std::uint8_t pixel = pixels[y * width + x] & static_cast<std::uint8_t>((1u << bits) - 1);
            // The leftmost pixel takes the highest bits: at four bits, pixels 1, 2, 3 give 12 30.
            byte = static_cast<std::uint8_t>(byte | (pixel << (8 - bits - used)));
            used += bits;
            if (used == 8) {
                packed.push_back(byte);
                byte = 0;
                used = 0;
            }
        }
        // Pads the last byte of a row with zero bits, so every row starts on a byte boundary.
        if (used != 0)
            packed.push_back(byte);
    }
    return packed;
}

// Writes pairs of count and value. Data without repeats doubles in size: 07 08 becomes 01 07 01
// 08.
Bytes EncodeRunLength(const Bytes& packed)
{
    Bytes encoded;
    for (std::size_t i = 0; i < packed.size();) {
        std::size_t run = 1;
        // The count has to fit one byte, so 300 equal bytes become runs of 255 and 45. Runs may
        // cross row ends.
        while (i + run < packed.size() && run < 255 && packed[i + run] == packed[i])
            ++run;
        encoded.push_back(static_cast<std::uint8_t>(run));
        encoded.push_back(packed[i]);
        i += run;
    }
    return encoded;
}

PictureGraphic& PictureGraphic::Pixels(std::uint16_t width, std::uint16_t height, Bytes pixels)
{
    m_actualWidth = width;
    m_actualHeight = height;
    // Zero stands for a display width not yet set; one that is set stays, and the terminal scales
    // the picture to it.
    if (m_width == 0)
        m_width = width;
    m_pixels = std::move(pixels);
    m_givenRaw = false;
    return *this;
}

// Takes data that is already packed or encoded, so format and options must be set to match it.
PictureGraphic& PictureGraphic::RawData(std::uint16_t actualWidth, std::uint16_t actualHeight, Bytes raw)
{
    m_actualWidth = actualWidth;
    m_actualHeight = actualHeight;
    if (m_width == 0)
        m_width = actualWidth;
    m_raw = std::move(raw);
    m_givenRaw = true;
    return *this;
}

Bytes PictureGraphic::RawBytes() const
{
    if (m_givenRaw)
        return m_raw;
    // Packing waits until conversion, so format and options may be set after the pixels. Bit 2 of
    // the options selects run-length encoding.
    const Bytes packed = PackPixels(m_pixels, m_actualWidth, m_actualHeight, m_format);
    return (m_options & 4) != 0 ? EncodeRunLength(packed) : packed;
}

PictureGraphic::operator Bytes() const
{
    const Bytes raw = RawBytes();
    Body body;
    body.U16(m_width).U16(m_actualWidth).U16(m_actualHeight).U8(m_format).U8(m_options).U8(m_transparency);
    // The size is that of the data as sent, after any encoding, and the macro count stands before
    // the data.
    body.U32(static_cast<std::uint32_t>(raw.size())).U8(Count(m_macros.size()));
    body.Append(raw).Macros(m_macros);
    return Raw(m_id, 20, body.Get());
}

Bytes AuxObject(std::uint16_t id, std::uint8_t type, std::uint8_t background, std::uint8_t typeByte,
                const std::vector<Child>& children, std::uint8_t inputId)
{
    Body body;
    body.U8(background).U8(typeByte);
    // Type 30 alone carries the input id; for other types the argument is ignored. No macro count
    // is written.
    if (type == 30)
        body.U8(inputId);
    body.U8(Count(children.size()));
    for (const Child& child : children)
        body.U16(child.id).U16(static_cast<std::uint16_t>(child.x)).U16(static_cast<std::uint16_t>(child.y));
    return Raw(id, type, body.Get());
}

Bytes AuxDesignatorPointer(std::uint16_t id, std::uint8_t pointerType, std::uint16_t value)
{
    Body body;
    body.U8(pointerType).U16(value);
    return Raw(id, 33, body.Get());
}

} // namespace vtpoolwriter
