#pragma once

#include <cstdint>

// Element types of ISO 11783-10 device elements.
enum DeviceElementType : std::uint32_t {
    DEVICE_ELEMENT_DEVICE = 1,
    DEVICE_ELEMENT_FUNCTION = 2,
    DEVICE_ELEMENT_BIN = 3,
    DEVICE_ELEMENT_SECTION = 4,
    DEVICE_ELEMENT_UNIT = 5,
    DEVICE_ELEMENT_CONNECTOR = 6,
    DEVICE_ELEMENT_NAVIGATION_REFERENCE = 7,
};

constexpr std::uint16_t DDI_NONE = 0xFFFF;
constexpr std::uint16_t ELEMENT_NONE = 0xFFFF;
// DDIs from here on are the manufacturer's own (ISO 11783-11).
constexpr std::uint16_t DDI_FIRST_PROPRIETARY = 0xE000;

// One process data object or property of one element, as read from the
// device description.
struct DdiSourceInfo {
    std::uint32_t elementType = 0;
    std::uint16_t manufacturerCode = 0xFFFF;
    // 1 for a property (a fixed value), 0 for a process data object.
    std::uint8_t fixed = 0;
    std::uint16_t ddi = DDI_NONE;
    std::uint16_t elementNumber = ELEMENT_NONE;
    std::uint32_t value = 0;
    std::uint8_t settable = 0;
    std::uint8_t onChangeAvailable = 0;
    std::uint8_t timeIntervalAvailable = 0;
};

// Where one value the display understands can be read or set: the element
// number and DDI, the triggers the working set offers for it and, for a
// property, its fixed value. A binding is taken once its element number is
// set, even when it is not valid: a property offered where only live values
// count keeps the place so that no later object of that DDI takes it.
struct DdiBinding {
    std::uint8_t valid = 0;
    std::uint16_t elementNumber = ELEMENT_NONE;
    std::uint16_t ddi = DDI_NONE;
    std::uint8_t onChangeAvailable = 0;
    std::uint8_t timeIntervalAvailable = 0;
    std::uint8_t settable = 0;
    std::uint8_t fixed = 1;
    std::uint32_t value = 0;

    bool IsTaken() const { return elementNumber != ELEMENT_NONE; }
    bool IsValid() const { return valid != 0; }
    bool IsFixed() const { return fixed != 0; }
    bool operator==(const DdiBinding&) const = default;
};

void FillBinding(DdiBinding& binding, const DdiSourceInfo& info, bool acceptFixed);
