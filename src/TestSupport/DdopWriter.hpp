#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Writes ISO 11783-10 device descriptor object pools from a readable
// description, in the standard's record layouts (label, then the fields,
// little-endian), independently of the task controller's reader. Objects are
// written in the order they are added; Raw adds any bytes, for broken pools.
class DdopWriter {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Name = std::array<std::uint8_t, 8>;
    using Label = std::array<std::uint8_t, 7>;

    struct Device {
        std::uint16_t id = 0;
        std::string designator = "Sprayer";
        std::string softwareVersion = "1.0";
        Name name{};
        std::string serialNumber = "12345";
        Label structureLabel{'S', 'T', 'R', 'U', 'C', 'T', '1'};
        Label localizationLabel{'e', 'n', 0x50, 0x00, 0x55, 0x55, 0xFF};
    };
    struct Element {
        std::uint16_t id = 0xFFFF;
        std::uint8_t type = 1;
        std::string designator;
        std::uint16_t number = 0;
        std::uint16_t parent = 0;
        std::vector<std::uint16_t> children;
    };
    // properties: bit 0 member of the default set, bit 1 settable.
    // triggers: bit 0 time, 1 distance, 2 threshold, 3 on change, 4 total.
    struct ProcessData {
        std::uint16_t id = 0xFFFF;
        std::uint16_t ddi = 0;
        std::uint8_t properties = 0;
        std::uint8_t triggers = 0;
        std::string designator;
        std::uint16_t presentation = 0xFFFF;
    };
    struct Property {
        std::uint16_t id = 0xFFFF;
        std::uint16_t ddi = 0;
        std::int32_t value = 0;
        std::string designator;
        std::uint16_t presentation = 0xFFFF;
    };
    struct Presentation {
        std::uint16_t id = 0xFFFF;
        std::int32_t offset = 0;
        float scale = 1.0f;
        std::uint8_t decimals = 0;
        std::string designator;
    };

    DdopWriter& Add(const Device& device);
    DdopWriter& Add(const Element& element);
    DdopWriter& Add(const ProcessData& data);
    DdopWriter& Add(const Property& property);
    DdopWriter& Add(const Presentation& presentation);
    DdopWriter& Raw(const Bytes& bytes);

    const Bytes& GetBytes() const { return m_bytes; }

    // The NAME's 8 bytes from its fields, least significant byte first.
    static Name MakeName(std::uint8_t selfConfigurable, std::uint8_t industryGroup, std::uint8_t deviceClassInstance,
                         std::uint8_t deviceClass, std::uint8_t function, std::uint8_t functionInstance,
                         std::uint8_t ecuInstance, std::uint16_t manufacturerCode, std::uint32_t identityNumber);

    // The smallest pool that passes the checks: a device (id 0), its device
    // element (id 1, number 0, parent 0, child 2) and one process data
    // object (id 2, no presentation).
    static DdopWriter Minimal();
    // A sprayer boom with three sections: elements with numbers 0 to 4,
    // process data with triggers, a property with its presentation.
    static DdopWriter Sprayer();
    // A sprayer of the given NAME with `sections` sections (1 to 64): the
    // device element (id 1) with its work state (id 2), then per section an
    // element (ids 10...) of type 4 with four process data objects (ids
    // 100...: work state, width, offset and setpoint).
    static DdopWriter Sections(unsigned sections, const Name& name);
    // A boom sprayer as an implement of another maker describes itself:
    // the device element (id 1, number 0) with its work state (141, by time
    // or on change) and its width (67, widthMm); a boom function (id 2,
    // number 1) with its product form (179 = 1), a settable condensed work
    // state of sections 1-16 (161), a volume rate group (setpoint 1,
    // settable, and actual 2) and totals (area 116, time 119, volume 80)
    // with the total trigger; and `sections` equal sections under the boom
    // (ids 10..., numbers 2...) with width 67, offsets 134/135 and work
    // state 141, side by side from left to right. Object ids of the
    // device's values: 100 + n in the order above; of section s: 200 + 4s.
    static DdopWriter IsoSprayer(unsigned sections, std::int32_t widthMm, const Name& name);
    // Where such a sprayer keeps its rate (setpoint 1 and actual 2): on the
    // boom as above; on a bin (type 3, id 5, number 30) under the boom beside
    // the sections; on a bin under the device element, which then carries
    // the product form; or on two booms (ids 2 and 3, numbers 1 and 41),
    // each with `sections` sections (numbers 2... and 42...) and a bin of
    // its own (ids 5 and 6, numbers 30 and 31). Sections lie side by side
    // across widthMm in boom order.
    enum class RateAt { Boom, BinBesideSections, BinUnderDevice, BinPerBoom };
    static DdopWriter IsoSprayer(RateAt rateAt, unsigned sections, std::int32_t widthMm, const Name& name);

private:
    void Text(const std::string& text);
    void U16(std::uint32_t value);
    void U32(std::uint32_t value);

    Bytes m_bytes;
};

} // namespace testsupport
