#include "TestSupport/DdopWriter.hpp"

#include <algorithm>
#include <bit>

namespace testsupport {

void DdopWriter::Text(const std::string& text)
{
    m_bytes.push_back(static_cast<std::uint8_t>(text.size()));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

void DdopWriter::U16(std::uint32_t value)
{
    m_bytes.push_back(static_cast<std::uint8_t>(value));
    m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void DdopWriter::U32(std::uint32_t value)
{
    U16(value);
    U16(value >> 16);
}

DdopWriter& DdopWriter::Add(const Device& d)
{
    Raw({'D', 'V', 'C'});
    U16(d.id);
    Text(d.designator);
    Text(d.softwareVersion);
    m_bytes.insert(m_bytes.end(), d.name.begin(), d.name.end());
    Text(d.serialNumber);
    m_bytes.insert(m_bytes.end(), d.structureLabel.begin(), d.structureLabel.end());
    m_bytes.insert(m_bytes.end(), d.localizationLabel.begin(), d.localizationLabel.end());
    return *this;
}

DdopWriter& DdopWriter::Add(const Element& e)
{
    Raw({'D', 'E', 'T'});
    U16(e.id);
    m_bytes.push_back(e.type);
    Text(e.designator);
    U16(e.number);
    U16(e.parent);
    U16(static_cast<std::uint32_t>(e.children.size()));
    for (const std::uint16_t child : e.children)
        U16(child);
    return *this;
}

DdopWriter& DdopWriter::Add(const ProcessData& p)
{
    Raw({'D', 'P', 'D'});
    U16(p.id);
    U16(p.ddi);
    m_bytes.push_back(p.properties);
    m_bytes.push_back(p.triggers);
    Text(p.designator);
    U16(p.presentation);
    return *this;
}

DdopWriter& DdopWriter::Add(const Property& p)
{
    Raw({'D', 'P', 'T'});
    U16(p.id);
    U16(p.ddi);
    U32(static_cast<std::uint32_t>(p.value));
    Text(p.designator);
    U16(p.presentation);
    return *this;
}

DdopWriter& DdopWriter::Add(const Presentation& p)
{
    Raw({'D', 'V', 'P'});
    U16(p.id);
    U32(static_cast<std::uint32_t>(p.offset));
    U32(std::bit_cast<std::uint32_t>(p.scale));
    m_bytes.push_back(p.decimals);
    Text(p.designator);
    return *this;
}

DdopWriter& DdopWriter::Raw(const Bytes& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

DdopWriter::Name DdopWriter::MakeName(std::uint8_t selfConfigurable, std::uint8_t industryGroup,
                                      std::uint8_t deviceClassInstance, std::uint8_t deviceClass,
                                      std::uint8_t function, std::uint8_t functionInstance, std::uint8_t ecuInstance,
                                      std::uint16_t manufacturerCode, std::uint32_t identityNumber)
{
    const std::uint64_t v = (std::uint64_t(identityNumber) & 0x1FFFFF) |
                            (std::uint64_t(manufacturerCode & 0x7FF) << 21) | (std::uint64_t(ecuInstance & 7) << 32) |
                            (std::uint64_t(functionInstance & 0x1F) << 35) | (std::uint64_t(function) << 40) |
                            (std::uint64_t(deviceClass & 0x7F) << 49) | (std::uint64_t(deviceClassInstance & 0xF) << 56) |
                            (std::uint64_t(industryGroup & 7) << 60) | (std::uint64_t(selfConfigurable & 1) << 63);
    Name name;
    for (std::size_t i = 0; i < name.size(); ++i)
        name[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return name;
}

DdopWriter DdopWriter::Minimal()
{
    DdopWriter w;
    w.Add(Device{.designator = "Sprayer", .name = MakeName(1, 2, 0, 6, 130, 0, 0, 5, 1)});
    w.Add(Element{.id = 1, .type = 1, .designator = "Device", .number = 0, .parent = 0, .children = {2}});
    w.Add(ProcessData{.id = 2, .ddi = 0x0074, .properties = 1, .triggers = 0x08, .designator = "Work state"});
    return w;
}

DdopWriter DdopWriter::Sprayer()
{
    DdopWriter w;
    w.Add(Device{.designator = "Field sprayer", .softwareVersion = "4.2.1",
                 .name = MakeName(1, 2, 0, 6, 130, 0, 0, 111, 4711)});
    w.Add(Element{.id = 1, .type = 1, .designator = "Sprayer", .number = 0, .parent = 0, .children = {10, 11}});
    w.Add(Element{.id = 2, .type = 2, .designator = "Boom", .number = 1, .parent = 1, .children = {12, 20}});
    for (std::uint16_t s = 0; s < 3; ++s)
        w.Add(Element{.id = static_cast<std::uint16_t>(3 + s), .type = 4, .designator = "Section " + std::to_string(s + 1),
                      .number = static_cast<std::uint16_t>(2 + s), .parent = 2,
                      .children = {static_cast<std::uint16_t>(13 + s)}});
    w.Add(ProcessData{.id = 10, .ddi = 0x0077, .properties = 1, .triggers = 0x08, .designator = "Actual work state"});
    w.Add(ProcessData{.id = 11, .ddi = 0x0074, .properties = 1, .triggers = 0x10, .designator = "Total area",
                      .presentation = 30});
    w.Add(ProcessData{.id = 12, .ddi = 0x0001, .properties = 3, .triggers = 0x09, .designator = "Setpoint rate",
                      .presentation = 31});
    for (std::uint16_t s = 0; s < 3; ++s)
        w.Add(ProcessData{.id = static_cast<std::uint16_t>(13 + s), .ddi = 0x00A1, .triggers = 0x08,
                          .designator = "Section state"});
    w.Add(Property{.id = 20, .ddi = 0x0043, .value = 18000, .designator = "Working width", .presentation = 32});
    w.Add(Presentation{.id = 30, .offset = 0, .scale = 0.0001f, .decimals = 2, .designator = "ha"});
    w.Add(Presentation{.id = 31, .offset = 0, .scale = 0.01f, .decimals = 1, .designator = "l/ha"});
    w.Add(Presentation{.id = 32, .offset = 0, .scale = 0.001f, .decimals = 2, .designator = "m"});
    return w;
}

DdopWriter DdopWriter::Sections(unsigned sections, const Name& name)
{
    DdopWriter w;
    w.Add(Device{.designator = "Boom sprayer", .softwareVersion = "2.0", .name = name});
    Element device{.id = 1, .type = 1, .designator = "Sprayer", .number = 0, .parent = 0, .children = {2}};
    for (unsigned s = 0; s < sections; ++s)
        device.children.push_back(static_cast<std::uint16_t>(10 + s));
    w.Add(device);
    w.Add(ProcessData{.id = 2, .ddi = 0x008D, .properties = 1, .triggers = 0x08, .designator = "Work state"});
    constexpr std::uint16_t kDdis[4] = {0x00A1, 0x0043, 0x0087, 0x0001};
    constexpr const char* kNames[4] = {"Section state", "Section width", "Section offset", "Section rate"};
    for (unsigned s = 0; s < sections; ++s) {
        const auto first = static_cast<std::uint16_t>(100 + 4 * s);
        w.Add(Element{.id = static_cast<std::uint16_t>(10 + s), .type = 4, .designator = "Section " + std::to_string(s + 1),
                      .number = static_cast<std::uint16_t>(1 + s), .parent = 1,
                      .children = {first, std::uint16_t(first + 1), std::uint16_t(first + 2), std::uint16_t(first + 3)}});
        for (std::uint16_t k = 0; k < 4; ++k)
            w.Add(ProcessData{.id = std::uint16_t(first + k), .ddi = kDdis[k], .properties = std::uint8_t(k == 3 ? 3 : 1),
                              .triggers = 0x09, .designator = kNames[k]});
    }
    return w;
}

DdopWriter DdopWriter::IsoSprayer(unsigned sections, std::int32_t widthMm, const Name& name)
{
    return IsoSprayer(RateAt::Boom, sections, widthMm, name);
}

DdopWriter DdopWriter::IsoSprayer(RateAt rateAt, unsigned sections, std::int32_t widthMm, const Name& name)
{
    constexpr std::uint8_t kDefaultSet = 0x01;
    constexpr std::uint8_t kSettable = 0x02;
    constexpr std::uint8_t kTime = 0x01;
    constexpr std::uint8_t kOnChange = 0x08;
    constexpr std::uint8_t kTotal = 0x10;
    const unsigned booms = rateAt == RateAt::BinPerBoom ? 2 : 1;
    const bool onBoom = rateAt == RateAt::Boom;
    const bool underDevice = rateAt == RateAt::BinUnderDevice;
    const unsigned bins = onBoom ? 0 : booms;
    const auto at = [](unsigned base, unsigned index) { return static_cast<std::uint16_t>(base + index); };

    DdopWriter w;
    w.Add(Device{.designator = "ISO sprayer", .softwareVersion = "3.1", .name = name});
    Element device{.id = 1, .type = 1, .designator = "Sprayer", .number = 0, .parent = 0, .children = {}};
    for (unsigned b = 0; b < booms; ++b)
        device.children.push_back(at(2, b));
    device.children.insert(device.children.end(), {100, 101});
    if (underDevice)
        device.children.insert(device.children.end(), {5, 110});
    w.Add(device);
    for (unsigned b = 0; b < booms; ++b) {
        const auto objects = at(110, 10 * b);
        Element boom{.id = at(2, b), .type = 2, .designator = b == 0 ? "Boom" : "Boom " + std::to_string(b + 1),
                     .number = at(1, 40 * b), .parent = 1, .children = {}};
        if (!underDevice)
            boom.children.push_back(objects);
        boom.children.push_back(at(objects, 1));
        if (onBoom)
            boom.children.insert(boom.children.end(), {at(objects, 2), at(objects, 3)});
        boom.children.insert(boom.children.end(), {at(objects, 4), at(objects, 5), at(objects, 6)});
        for (unsigned s = 0; s < sections; ++s)
            boom.children.push_back(at(10, b * sections + s));
        if (bins != 0 && !underDevice)
            boom.children.push_back(at(5, b));
        w.Add(boom);
    }
    for (unsigned b = 0; b < bins; ++b) {
        const auto objects = at(112, 10 * b);
        w.Add(Element{.id = at(5, b), .type = 3, .designator = b == 0 ? "Tank" : "Tank " + std::to_string(b + 1),
                      .number = at(30, b), .parent = underDevice ? std::uint16_t(1) : at(2, b),
                      .children = {objects, at(objects, 1)}});
    }
    w.Add(ProcessData{.id = 100, .ddi = 141, .properties = kDefaultSet, .triggers = kTime | kOnChange,
                      .designator = "Work state"});
    w.Add(Property{.id = 101, .ddi = 67, .value = widthMm, .designator = "Working width"});
    for (unsigned b = 0; b < booms; ++b) {
        const auto objects = at(110, 10 * b);
        w.Add(Property{.id = objects, .ddi = 179, .value = 1, .designator = "Product form"});
        w.Add(ProcessData{.id = at(objects, 1), .ddi = 161, .properties = kSettable, .triggers = kOnChange,
                          .designator = "Sections 1-16"});
        w.Add(ProcessData{.id = at(objects, 2), .ddi = 1, .properties = kDefaultSet | kSettable,
                          .triggers = kTime | kOnChange, .designator = "Setpoint rate"});
        w.Add(ProcessData{.id = at(objects, 3), .ddi = 2, .properties = kDefaultSet, .triggers = kTime | kOnChange,
                          .designator = "Actual rate"});
        w.Add(ProcessData{.id = at(objects, 4), .ddi = 116, .properties = kDefaultSet, .triggers = kTotal,
                          .designator = "Area"});
        w.Add(ProcessData{.id = at(objects, 5), .ddi = 119, .properties = kDefaultSet, .triggers = kTotal,
                          .designator = "Time"});
        w.Add(ProcessData{.id = at(objects, 6), .ddi = 80, .properties = kDefaultSet, .triggers = kTotal,
                          .designator = "Volume"});
    }
    const unsigned all = sections * booms;
    const unsigned perBoom = std::max(sections, 1u);
    const std::int32_t width = all == 0 ? 0 : widthMm / static_cast<std::int32_t>(all);
    for (unsigned s = 0; s < all; ++s) {
        const auto first = at(200, 4 * s);
        w.Add(Element{.id = at(10, s), .type = 4, .designator = "Section " + std::to_string(s + 1),
                      .number = at(2 + 40 * (s / perBoom), s % perBoom),
                      .parent = at(2, s / perBoom),
                      .children = {first, at(first, 1), at(first, 2), at(first, 3)}});
        const std::int32_t offsetY = -widthMm / 2 + width / 2 + width * static_cast<std::int32_t>(s);
        w.Add(Property{.id = first, .ddi = 67, .value = width, .designator = "Width"});
        w.Add(Property{.id = at(first, 1), .ddi = 134, .value = 0, .designator = "Offset X"});
        w.Add(Property{.id = at(first, 2), .ddi = 135, .value = offsetY, .designator = "Offset Y"});
        w.Add(ProcessData{.id = at(first, 3), .ddi = 141, .properties = kDefaultSet, .triggers = kOnChange,
                          .designator = "Work state"});
    }
    return w;
}

} // namespace testsupport
