#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "VTPoolWriter/VTPoolWriter.hpp"

// Records of the drawn graphic objects and the auxiliary objects, built as a
// working set would send them.
namespace vtpoolwriter {

using Point = std::pair<std::uint16_t, std::uint16_t>;

class OutputLine : public MacroRecord<OutputLine> {
public:
    explicit OutputLine(std::uint16_t id) : MacroRecord(id) {}
    OutputLine& LineAttributes(std::uint16_t id) { m_line = id; return *this; }
    OutputLine& Size(std::uint16_t width, std::uint16_t height) { m_width = width; m_height = height; return *this; }
    OutputLine& Direction(std::uint8_t direction) { m_direction = direction; return *this; }
    operator Bytes() const;

private:
    std::uint16_t m_line = 0xFFFF;
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint8_t m_direction = 0;
};

class OutputRectangle : public MacroRecord<OutputRectangle> {
public:
    explicit OutputRectangle(std::uint16_t id) : MacroRecord(id) {}
    OutputRectangle& LineAttributes(std::uint16_t id) { m_line = id; return *this; }
    OutputRectangle& FillAttributes(std::uint16_t id) { m_fill = id; return *this; }
    OutputRectangle& Size(std::uint16_t width, std::uint16_t height) { m_width = width; m_height = height; return *this; }
    OutputRectangle& Suppression(std::uint8_t sides) { m_suppression = sides; return *this; }
    operator Bytes() const;

private:
    std::uint16_t m_line = 0xFFFF;
    std::uint16_t m_fill = 0xFFFF;
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint8_t m_suppression = 0;
};

class OutputEllipse : public MacroRecord<OutputEllipse> {
public:
    explicit OutputEllipse(std::uint16_t id) : MacroRecord(id) {}
    OutputEllipse& LineAttributes(std::uint16_t id) { m_line = id; return *this; }
    OutputEllipse& FillAttributes(std::uint16_t id) { m_fill = id; return *this; }
    OutputEllipse& Size(std::uint16_t width, std::uint16_t height) { m_width = width; m_height = height; return *this; }
    OutputEllipse& Type(std::uint8_t type) { m_type = type; return *this; }
    // In units of 2 degrees, as sent.
    OutputEllipse& Angles(std::uint8_t start, std::uint8_t end) { m_start = start; m_end = end; return *this; }
    operator Bytes() const;

private:
    std::uint16_t m_line = 0xFFFF;
    std::uint16_t m_fill = 0xFFFF;
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint8_t m_type = 0;
    std::uint8_t m_start = 0;
    std::uint8_t m_end = 0;
};

class OutputPolygon : public MacroRecord<OutputPolygon> {
public:
    explicit OutputPolygon(std::uint16_t id) : MacroRecord(id) {}
    OutputPolygon& LineAttributes(std::uint16_t id) { m_line = id; return *this; }
    OutputPolygon& FillAttributes(std::uint16_t id) { m_fill = id; return *this; }
    OutputPolygon& Size(std::uint16_t width, std::uint16_t height) { m_width = width; m_height = height; return *this; }
    OutputPolygon& Type(std::uint8_t type) { m_type = type; return *this; }
    OutputPolygon& Points(std::vector<Point> points) { m_points = std::move(points); return *this; }
    operator Bytes() const;

private:
    std::uint16_t m_line = 0xFFFF;
    std::uint16_t m_fill = 0xFFFF;
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint8_t m_type = 0;
    std::vector<Point> m_points;
};

// The value fields meters and bar graphs share.
template <typename Self> class ValueRecord : public MacroRecord<Self> {
public:
    Self& Range(std::uint16_t minimum, std::uint16_t maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
        return static_cast<Self&>(*this);
    }
    Self& Value(std::uint16_t value) { m_value = value; return static_cast<Self&>(*this); }
    Self& Variable(std::uint16_t id) { m_variable = id; return static_cast<Self&>(*this); }
    Self& Options(std::uint8_t options) { m_options = options; return static_cast<Self&>(*this); }

protected:
    explicit ValueRecord(std::uint16_t id) : MacroRecord<Self>(id) {}
    std::uint16_t m_minimum = 0;
    std::uint16_t m_maximum = 100;
    std::uint16_t m_value = 0;
    std::uint16_t m_variable = 0xFFFF;
    std::uint8_t m_options = 0;
};

class Meter : public ValueRecord<Meter> {
public:
    explicit Meter(std::uint16_t id) : ValueRecord(id) {}
    Meter& Width(std::uint16_t width) { m_width = width; return *this; }
    Meter& Colours(std::uint8_t needle, std::uint8_t border, std::uint8_t arc)
    {
        m_needle = needle;
        m_border = border;
        m_arc = arc;
        return *this;
    }
    Meter& Ticks(std::uint8_t ticks) { m_ticks = ticks; return *this; }
    // In units of 2 degrees, as sent.
    Meter& Angles(std::uint8_t start, std::uint8_t end) { m_start = start; m_end = end; return *this; }
    operator Bytes() const;

private:
    std::uint16_t m_width = 0;
    std::uint8_t m_needle = 0;
    std::uint8_t m_border = 0;
    std::uint8_t m_arc = 0;
    std::uint8_t m_ticks = 0;
    std::uint8_t m_start = 0;
    std::uint8_t m_end = 0;
};

template <typename Self> class BarRecord : public ValueRecord<Self> {
public:
    Self& Size(std::uint16_t width, std::uint16_t height)
    {
        m_width = width;
        m_height = height;
        return static_cast<Self&>(*this);
    }
    Self& Colours(std::uint8_t colour, std::uint8_t target)
    {
        m_colour = colour;
        m_target = target;
        return static_cast<Self&>(*this);
    }
    Self& Target(std::uint16_t value, std::uint16_t variable = 0xFFFF)
    {
        m_targetValue = value;
        m_targetVariable = variable;
        return static_cast<Self&>(*this);
    }

protected:
    explicit BarRecord(std::uint16_t id) : ValueRecord<Self>(id) {}
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint8_t m_colour = 0;
    std::uint8_t m_target = 0;
    std::uint16_t m_targetValue = 0;
    std::uint16_t m_targetVariable = 0xFFFF;
};

class LinearBarGraph : public BarRecord<LinearBarGraph> {
public:
    explicit LinearBarGraph(std::uint16_t id) : BarRecord(id) {}
    LinearBarGraph& Ticks(std::uint8_t ticks) { m_ticks = ticks; return *this; }
    operator Bytes() const;

private:
    std::uint8_t m_ticks = 0;
};

class ArchedBarGraph : public BarRecord<ArchedBarGraph> {
public:
    explicit ArchedBarGraph(std::uint16_t id) : BarRecord(id) {}
    // In units of 2 degrees, as sent.
    ArchedBarGraph& Angles(std::uint8_t start, std::uint8_t end) { m_start = start; m_end = end; return *this; }
    ArchedBarGraph& BarWidth(std::uint16_t width) { m_barWidth = width; return *this; }
    operator Bytes() const;

private:
    std::uint8_t m_start = 0;
    std::uint8_t m_end = 0;
    std::uint16_t m_barWidth = 1;
};

// A picture from its pixels (palette indexes, rows top-down): packed to the
// format's bits and, with option bit 2, run-length encoded by the writer's
// own encoder. RawData gives the raw data as it is instead.
class PictureGraphic : public MacroRecord<PictureGraphic> {
public:
    explicit PictureGraphic(std::uint16_t id) : MacroRecord(id) {}
    PictureGraphic& Width(std::uint16_t width) { m_width = width; return *this; }
    PictureGraphic& Format(std::uint8_t format) { m_format = format; return *this; }
    PictureGraphic& Options(std::uint8_t options) { m_options = options; return *this; }
    PictureGraphic& TransparencyColour(std::uint8_t colour) { m_transparency = colour; return *this; }
    PictureGraphic& Pixels(std::uint16_t width, std::uint16_t height, Bytes pixels);
    PictureGraphic& RawData(std::uint16_t actualWidth, std::uint16_t actualHeight, Bytes raw);
    // The raw data the record carries.
    Bytes RawBytes() const;
    operator Bytes() const;

private:
    std::uint16_t m_width = 0;
    std::uint16_t m_actualWidth = 0;
    std::uint16_t m_actualHeight = 0;
    std::uint8_t m_format = 2;
    std::uint8_t m_options = 0;
    std::uint8_t m_transparency = 1;
    Bytes m_pixels;
    Bytes m_raw;
    bool m_givenRaw = false;
};

// Rows packed most significant pixel first, each starting on a new byte (8-bit
// rows simply follow each other).
Bytes PackPixels(const Bytes& pixels, std::uint16_t width, std::uint16_t height, std::uint8_t format);
// Pairs {count 1 to 255, byte} over the packed bytes.
Bytes EncodeRunLength(const Bytes& packed);

// Auxiliary functions and inputs: type 29, 30, 31 or 32. The type byte is the
// function type (types 29, 30) or the attribute byte (31, 32); the input id
// only goes into type 30 records.
Bytes AuxObject(std::uint16_t id, std::uint8_t type, std::uint8_t background, std::uint8_t typeByte,
                const std::vector<Child>& children, std::uint8_t inputId = 0);
Bytes AuxDesignatorPointer(std::uint16_t id, std::uint8_t pointerType, std::uint16_t value);

} // namespace vtpoolwriter
