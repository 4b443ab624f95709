#pragma once

#include <cstdint>

namespace kx3 {

// ISO 11783-6 object types, by their type codes.
enum class VTType : std::uint8_t {
    WorkingSet = 0,
    DataMask = 1,
    AlarmMask = 2,
    Container = 3,
    SoftKeyMask = 4,
    Key = 5,
    Button = 6,
    InputBoolean = 7,
    InputString = 8,
    InputNumber = 9,
    InputList = 10,
    OutputString = 11,
    OutputNumber = 12,
    Line = 13,
    Rectangle = 14,
    Ellipse = 15,
    Polygon = 16,
    Meter = 17,
    LinearBarGraph = 18,
    ArchedBarGraph = 19,
    PictureGraphic = 20,
    NumberVariable = 21,
    StringVariable = 22,
    FontAttributes = 23,
    LineAttributes = 24,
    FillAttributes = 25,
    InputAttributes = 26,
    ObjectPointer = 27,
    Macro = 28,
};

// The id of an object of a generated pool, with the object's type in its own
// type: code that needs a data mask takes PoolObject<VTType::DataMask>, so
// an object that leaves the pool, or changes its type there, stops the build
// instead of failing on the terminal. Where any object will do, it is its id.
template <VTType Type> struct PoolObject {
    static constexpr VTType kType = Type;
    std::uint16_t id;

    constexpr operator std::uint16_t() const { return id; }
};

} // namespace kx3
