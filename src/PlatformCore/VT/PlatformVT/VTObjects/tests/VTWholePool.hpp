#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"

namespace vtobjects_test {

// A field of a record that the mutations aim at, by offset in the record.
struct MarkedField {
    std::size_t offset;
    std::size_t size;
};

// A record with its counts and lengths and the ids it names marked.
struct MarkedRecord {
    vtpoolwriter::Bytes bytes;
    std::vector<MarkedField> counts;
    std::vector<MarkedField> ids;
};

// Child ids of a parent record, six bytes apart from at.
inline std::vector<MarkedField> ChildIds(std::size_t at, std::size_t n)
{
    std::vector<MarkedField> ids;
    for (std::size_t i = 0; i < n; ++i)
        ids.push_back({at + 6 * i, 2});
    return ids;
}

// Ids of the whole pool.
enum WholePoolId : std::uint16_t {
    kWpMacro = 9,
    kWpWorkingSet = 1,
    kWpVariable = 50,
    kWpTargetVariable = 51,
    kWpFont = 60,
    kWpLine = 61,
    kWpThickLine = 62,
    kWpFill = 63,
    kWpPatternFill = 64,
    kWpInput = 65,
    kWpPointer = 66,
    kWpString = 67,
    kWpOutputLine = 100,
    kWpRectangle = 101,
    kWpEllipse = 102,
    kWpPolygon = 103,
    kWpMeter = 104,
    kWpLinearBar = 105,
    kWpArchedBar = 106,
    kWpPicture = 110, // six: formats 0, 1, 2, raw then run-length encoded
    kWpAuxFunction = 120,
    kWpAuxInput = 121,
    kWpAuxFunction2 = 122,
    kWpAuxInput2 = 123,
    kWpDesignator = 124,
    kWpButton = 130,
    kWpNumber = 131,
    kWpBoolean = 132,
    kWpText = 133,
    kWpList = 134,
    kWpInputString = 135,
    kWpInputNumber = 136,
    kWpDataMask = 1000,
    kWpContainer = 2000,
    kWpAlarmMask = 3000,
    kWpSoftKeyMask = 4000,
    kWpKey = 4001, // and 4002
};

// A picture's pixels: bands and a diagonal, so that every format and the run
// length encoder have runs and changes to carry.
inline vtpoolwriter::Bytes WholePoolPixels(int width, int height, int levels)
{
    vtpoolwriter::Bytes pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<std::uint8_t>(x == y ? levels - 1 : (x / 4 + y / 3) % levels));
    return pixels;
}

// A bus working set's pool of every object type this terminal has classes
// for, each record as the writer builds it; it passes every check.
inline std::vector<MarkedRecord> WholePool()
{
    namespace pw = vtpoolwriter;
    std::vector<MarkedRecord> records;
    auto add = [&records](pw::Bytes bytes, std::vector<MarkedField> counts, std::vector<MarkedField> ids) {
        ids.insert(ids.begin(), MarkedField{0, 2});
        records.push_back({std::move(bytes), std::move(counts), std::move(ids)});
    };
    const std::vector<pw::MacroRef> macros = {{9, kWpMacro}};

    add(pw::WorkingSet(kWpWorkingSet).Background(7).ActiveMask(kWpDataMask).Children({{kWpPicture, 2, 2}}).Languages(
            {"en", "de"}),
        {{7, 1}, {8, 1}, {9, 1}}, {{5, 2}, {10, 2}});
    const std::vector<pw::Child> maskChildren = {
        {kWpContainer, 0, 0},       {kWpMeter, 10, 110},        {kWpLinearBar, 100, 110},
        {kWpArchedBar, 140, 110},   {kWpPointer, 240, 110},     {kWpPicture + 1, 300, 110},
        {kWpPicture + 2, 300, 140}, {kWpPicture + 3, 340, 170}, {kWpPicture + 4, 420, 110},
        {kWpPicture + 5, 420, 140}, {kWpDesignator, 460, 170},  {kWpPicture, 240, 170},
        {kWpButton, 330, 0},        {kWpNumber, 420, 60},       {kWpBoolean, 500, 0},
        {kWpText, 420, 85},         {kWpList, 440, 0},
    };
    add(pw::DataMask(kWpDataMask).Background(1).SoftKeyMask(kWpSoftKeyMask).Children(maskChildren).Macros(macros),
        {{6, 1}, {7, 1}}, [&] {
            std::vector<MarkedField> ids = ChildIds(8, maskChildren.size());
            ids.push_back({4, 2});
            return ids;
        }());
    add(pw::AlarmMask(kWpAlarmMask).Background(12).SoftKeyMask(kWpSoftKeyMask).Priority(1).AcousticSignal(2).Children(
            {{kWpRectangle, 4, 4}, {kWpPicture + 5, 40, 30}}),
        {{8, 1}, {9, 1}}, {{4, 2}, {10, 2}, {16, 2}});
    add(pw::SoftKeyMask(kWpSoftKeyMask).Background(8).Keys({kWpKey, kWpKey + 1}), {{4, 1}, {5, 1}},
        {{6, 2}, {8, 2}});
    add(pw::Key(kWpKey).Background(10).KeyCode(1).Children({{kWpPicture + 1, 2, 2}}), {{5, 1}, {6, 1}},
        ChildIds(7, 1));
    add(pw::Key(kWpKey + 1).Background(11).KeyCode(2).Children({{kWpEllipse, 0, 0}}).Macros(macros), {{5, 1}, {6, 1}},
        ChildIds(7, 1));
    add(pw::OutputNumber(kWpNumber)
            .Size(70, 20)
            .Background(14)
            .Font(kWpFont)
            .Variable(kWpVariable)
            .Scale(0.5f)
            .Offset(-3)
            .Decimals(1)
            .Justification(2)
            .Macros(macros),
        {{3, 2}, {5, 2}, {25, 1}, {28, 1}}, {{8, 2}, {11, 2}});
    add(pw::InputBoolean(kWpBoolean).Background(1).Width(24).Foreground(kWpFont).Variable(kWpVariable),
        {{4, 2}, {12, 1}}, {{6, 2}, {8, 2}});
    // A newer client's wide text in an output string.
    add(pw::OutputString(kWpText).Size(70, 16).Background(10).Font(kWpFont).Text(std::string("\xFF\xFEH\0i", 5)),
        {{3, 2}, {5, 2}, {14, 2}}, {{8, 2}, {11, 2}});
    add(pw::InputList(kWpList).Size(40, 24).Value(1).Items({kWpPicture, kWpPicture + 2}), {{3, 2}, {5, 2}, {10, 1}, {12, 1}},
        {{7, 2}, {13, 2}, {15, 2}});
    add(pw::Button(kWpButton).Size(80, 60).Background(14).Border(4).KeyCode(3).Children({{kWpPolygon, 0, 0}}),
        {{3, 2}, {5, 2}, {11, 1}, {12, 1}}, ChildIds(13, 1));
    const std::vector<pw::Child> shapes = {
        {kWpOutputLine, 4, 4}, {kWpRectangle, 60, 4}, {kWpEllipse, 130, 4}, {kWpPolygon, 200, 4}};
    add(pw::Container(kWpContainer).Size(300, 100).Children(shapes), {{3, 2}, {5, 2}, {8, 1}, {9, 1}},
        ChildIds(10, shapes.size()));

    add(pw::OutputLine(kWpOutputLine).LineAttributes(kWpThickLine).Size(50, 40).Direction(1).Macros(macros),
        {{5, 2}, {7, 2}, {10, 1}}, {{3, 2}});
    add(pw::OutputRectangle(kWpRectangle).LineAttributes(kWpThickLine).FillAttributes(kWpPatternFill).Size(60, 40).Suppression(
            2),
        {{5, 2}, {7, 2}, {12, 1}}, {{3, 2}, {10, 2}});
    add(pw::OutputEllipse(kWpEllipse).LineAttributes(kWpLine).FillAttributes(kWpFill).Size(60, 40).Type(3).Angles(20, 160),
        {{5, 2}, {7, 2}, {14, 1}}, {{3, 2}, {12, 2}});
    add(pw::OutputPolygon(kWpPolygon)
            .LineAttributes(kWpLine)
            .FillAttributes(kWpPatternFill)
            .Size(80, 60)
            .Type(1)
            .Points({{0, 0}, {79, 10}, {40, 59}, {40, 20}, {5, 50}}),
        {{3, 2}, {5, 2}, {12, 1}, {13, 1}}, {{7, 2}, {9, 2}});
    add(pw::Meter(kWpMeter).Width(80).Colours(12, 0, 9).Options(7).Ticks(5).Angles(112, 68).Variable(kWpVariable),
        {{3, 2}, {9, 1}, {12, 2}, {14, 2}, {20, 1}}, {{16, 2}});
    add(pw::LinearBarGraph(kWpLinearBar).Size(30, 90).Colours(10, 12).Options(1 | 2 | 4 | 32).Ticks(4).Value(40).Target(
            0, kWpTargetVariable),
        {{3, 2}, {5, 2}, {10, 1}, {11, 2}, {13, 2}, {23, 1}}, {{15, 2}, {19, 2}});
    add(pw::ArchedBarGraph(kWpArchedBar).Size(90, 90).Colours(9, 12).Options(1 | 2 | 16).Angles(90, 0).BarWidth(15).Value(
            70).Target(25).Macros(macros),
        {{3, 2}, {5, 2}, {12, 2}, {14, 2}, {16, 2}, {26, 1}}, {{18, 2}, {22, 2}});
    for (std::uint8_t format = 0; format < 3; ++format) {
        for (std::uint8_t options : {0, 4}) {
            const auto id = static_cast<std::uint16_t>(kWpPicture + format * 2 + options / 4);
            const int levels = format == 0 ? 2 : format == 1 ? 16 : 256;
            pw::PictureGraphic picture(id);
            picture.Format(format).Options(static_cast<std::uint8_t>(options | (format == 2 ? 1 : 0)));
            picture.TransparencyColour(2).Width(format == 1 && options == 4 ? 72 : 36);
            picture.Pixels(36, 20, WholePoolPixels(36, 20, levels));
            add(picture, {{3, 2}, {5, 2}, {7, 2}, {12, 2}, {14, 2}, {16, 1}}, {});
        }
    }
    add(pw::NumberVariable(kWpVariable, 30), {}, {});
    add(pw::NumberVariable(kWpTargetVariable, 75), {}, {});
    add(pw::FontAttributes(kWpFont).Colour(4).Size(2).Macros(macros), {{7, 1}}, {});
    add(pw::LineAttributes(kWpLine).Colour(9).Width(1), {{7, 1}}, {});
    add(pw::LineAttributes(kWpThickLine).Colour(4).Width(3).Art(0xF0F0), {{7, 1}}, {});
    add(pw::FillAttributes(kWpFill).Type(2).Colour(11), {{7, 1}}, {});
    add(pw::FillAttributes(kWpPatternFill).Type(3).Pattern(kWpPicture + 4), {{7, 1}}, {{5, 2}});
    // A newer client's wide text: 0xFF 0xFE first, an odd length.
    add(pw::InputAttributes(kWpInput).Characters(std::string("\xFF\xFE" "a\0b", 5)), {{4, 1}, {10, 1}}, {});
    add(pw::ObjectPointer(kWpPointer, kWpPicture + 2), {}, {{3, 2}});
    add(pw::StringVariable(kWpString, std::string("\xFF\xFE" "t\0x\0y", 7)), {{3, 2}}, {});
    // Change Numeric Value of the meter's variable, then Change String Value
    // of the input attributes with a wide text of 3 bytes.
    const pw::Bytes commands = {0xA8, kWpVariable, 0, 0xFF, 55, 0, 0, 0, 0xB3, kWpInput, 0, 3, 0, 0xFF, 0xFE, 'z'};
    add(pw::Macro(kWpMacro, commands), {{3, 2}, {5 + 8 + 3, 2}}, {{5 + 1, 2}, {5 + 9, 2}});
    add(pw::AuxObject(kWpAuxFunction, 29, 3, 1, {{kWpPicture, 0, 0}}), {{5, 1}}, ChildIds(6, 1));
    add(pw::AuxObject(kWpAuxInput, 30, 3, 2, {{kWpPicture + 1, 0, 0}}, 250), {{6, 1}}, ChildIds(7, 1));
    add(pw::AuxObject(kWpAuxFunction2, 31, 5, 0x2E, {{kWpRectangle, 2, 2}}), {{5, 1}}, ChildIds(6, 1));
    add(pw::AuxObject(kWpAuxInput2, 32, 5, 0x8E, {{kWpMeter, 0, 0}, {kWpPicture, 1, 1}}), {{5, 1}}, ChildIds(6, 2));
    add(pw::AuxDesignatorPointer(kWpDesignator, 0, kWpAuxFunction2), {}, {{4, 2}});
    // On no mask; its trailing spaces stay, as an input string keeps its text.
    add(pw::InputString(kWpInputString)
            .Size(60, 16)
            .Background(12)
            .Font(kWpFont)
            .InputAttributes(kWpInput)
            .Variable(kWpString)
            .Justification(1)
            .Text("ab  "),
        {{3, 2}, {5, 2}, {16, 1}}, {{8, 2}, {10, 2}, {13, 2}});
    // On no mask as well; real-time, with its step keys exchanged.
    add(pw::InputNumber(kWpInputNumber)
            .Size(60, 16)
            .Background(13)
            .Font(kWpFont)
            .Options(0x42)
            .Variable(kWpVariable)
            .Value(7)
            .Limits(5, 200)
            .Offset(-5)
            .Scale(0.25f)
            .Decimals(2)
            .Justification(2)
            .Options2(3)
            .Macros(macros),
        {{3, 2}, {5, 2}, {33, 1}, {37, 1}}, {{8, 2}, {11, 2}});
    return records;
}

inline vtpoolwriter::Bytes JoinRecords(const std::vector<MarkedRecord>& records)
{
    vtpoolwriter::Bytes bytes;
    for (const MarkedRecord& record : records)
        bytes.insert(bytes.end(), record.bytes.begin(), record.bytes.end());
    return bytes;
}

} // namespace vtobjects_test
