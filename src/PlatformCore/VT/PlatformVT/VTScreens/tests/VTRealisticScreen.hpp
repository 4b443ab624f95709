/*
 * Builds the object pool of one complete working screen as a list of records, ready to be loaded
 * by a test. Records() keeps two lists side by side: the records themselves, and the children of
 * the data mask with their positions. Most objects are added to both; the data mask is written
 * only after the last child is known. The ids in the enum tie the records together, and texts
 * without a name of their own draw theirs from a running counter. The order of the children
 * matters, both for what is drawn on top and for where the focus starts.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"

// A sprayer's working screen as an implement would send it: a data mask with
// its soft keys, readings with their units, tank and fill bars, a pressure
// meter, the field's outline, the implement's picture, a product list and a
// start button. Shared by the screen's golden image and the render
// benchmark.
namespace vtrealistic {

namespace pw = vtpoolwriter;

enum Id : std::uint16_t {
    kWorkingSet = 1,
    kMask = 1000,
    kSoftKeys = 4000,
    kKeyMenu = 4001,
    kKeyBoom = 4002,
    kKeyUp = 4003,
    kKeyDown = 4004,
    kStart = 300,
    kProduct = 301,
    kSpeed = 400,
    kRate = 401,
    kArea = 402,
    kPressure = 403,
    kTank = 404,
    kFill = 405,
    kField = 406,
    kPicture = 407,
    kTitleBar = 408,
    kSpeedVariable = 500,
    kRateVariable = 501,
    kAreaVariable = 502,
    kPressureVariable = 503,
    kTankVariable = 504,
    kBigFont = 600,
    kTextFont = 601,
    kSmallFont = 602,
    kTitleFont = 603,
    kLine = 610,
    kFrameLine = 611,
    kFieldFill = 620,
    kPanelFill = 621,
    kTitleFill = 622,
    // Records() takes 15 of these, 700 to 714, which stays clear of the list entries from 800 on.
    kFirstText = 700,  // labels and units, one after another
    kFirstItem = 800,  // the product list's entries
};

// The implement seen from the side: a green body and cab on two wheels.
inline pw::Bytes ImplementPixels(int width, int height)
{
    // One byte per pixel, row after row, each a colour number. Everything starts as colour 1,
    // which the picture's record names as its transparency colour, so pixels no shape touches let
    // the title bar show through.
    pw::Bytes pixels(static_cast<std::size_t>(width * height), 1);
    // Compares squared distances, so no root is needed; points exactly on the radius count as
    // inside.
    auto in = [](int x, int y, int cx, int cy, int r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t& p = pixels[static_cast<std::size_t>(y * width + x)];
            // The shapes have fixed coordinates meant for 48 by 32 pixels; width and height set
            // only the canvas. Later shapes paint over earlier ones, so the wheels must follow the
            // body they cut into.
            if (y >= 8 && y < 22 && x >= 4 && x < 44)
                p = 2;  // body
            // The cab covers x 26 to 39 and y 2 to 9, and the window inside it x 29 to 37 and y 4
            // to 7, which leaves a frame of body colour around the glass.
            if (y >= 2 && y < 10 && x >= 26 && x < 40)
                p = x > 28 && x < 38 && y > 3 && y < 8 ? 11 : 2;  // cab and window
            // A dark disc with a lighter hub. Centre 24 and radius 7 reach down to row 31, the
            // last of the picture; the other wheel gets there with 25 and 6.
            if (in(x, y, 12, 24, 7))
                p = in(x, y, 12, 24, 3) ? 8 : 0;
            if (in(x, y, 36, 25, 6))
                p = in(x, y, 36, 25, 2) ? 8 : 0;
        }
    return pixels;
}

inline std::vector<pw::Bytes> Records()
{
    std::vector<pw::Bytes> records;
    std::vector<pw::Child> children;
    std::uint16_t nextText = kFirstText;
    // A text of its own record, placed on the mask.
    auto text = [&](const std::string& value, std::uint16_t font, std::int16_t x, std::int16_t y, std::uint16_t width,
                    std::uint16_t height, std::uint8_t justification = 0) {
        // Shares the counter with the button and key labels, so no two texts can get the same id.
        const std::uint16_t id = nextText++;
        records.push_back(
            pw::OutputString(id).Size(width, height).Font(font).Options(1).Justification(justification).Text(value));
        children.push_back({id, x, y});
    };
    auto reading = [&](std::uint16_t id, std::uint16_t variable, float scale, std::uint8_t decimals) {
        // Gives only the record; the caller places it on the mask. The number shown is the
        // variable's value times scale, with the given decimals.
        return pw::OutputNumber(id)
            .Size(120, 34)
            .Background(7)
            .Font(kBigFont)
            .Options(1)
            .Variable(variable)
            .Scale(scale)
            .Decimals(decimals)
            .Justification(2);
    };

    // The picture serves twice, here as the working set's own symbol and later in the title bar.
    records.push_back(pw::WorkingSet(kWorkingSet).Background(2).ActiveMask(kMask).Children({{kPicture, 56, 24}}));
    records.push_back(pw::FontAttributes(kBigFont).Colour(0).Size(6));
    records.push_back(pw::FontAttributes(kTextFont).Colour(0).Size(3));
    records.push_back(pw::FontAttributes(kSmallFont).Colour(15).Size(2));
    records.push_back(pw::FontAttributes(kTitleFont).Colour(1).Size(3).Style(1));
    records.push_back(pw::LineAttributes(kLine).Colour(0).Width(1));
    records.push_back(pw::LineAttributes(kFrameLine).Colour(8).Width(2));
    records.push_back(pw::FillAttributes(kFieldFill).Type(2).Colour(10));
    records.push_back(pw::FillAttributes(kPanelFill).Type(2).Colour(7));
    records.push_back(pw::FillAttributes(kTitleFill).Type(2).Colour(15));

    // The start button first: the focus begins on it.
    const std::uint16_t startLabel = nextText++;
    // Not made with text(), which would place it on the mask: this label is a child of the button,
    // and its position counts from the button's corner.
    records.push_back(pw::OutputString(startLabel).Size(100, 16).Font(kTextFont).Options(1).Justification(1).Text("START"));
    records.push_back(pw::Button(kStart).Size(120, 56).Background(10).Border(2).KeyCode(1).Children({{startLabel, 7, 17}}));
    children.push_back({kStart, 12, 412});

    records.push_back(pw::OutputRectangle(kTitleBar).LineAttributes(kLine).FillAttributes(kTitleFill).Size(480, 40));
    // Ahead of the title and the picture in the list, so both are drawn over the bar. The picture,
    // 32 high at y 4, ends at 36 inside the bar's 40.
    children.push_back({kTitleBar, 0, 0});
    text("Field 12 - Spraying wheat", kTitleFont, 10, 12, 330, 16);
    records.push_back(pw::PictureGraphic(kPicture).Format(2).Options(1).TransparencyColour(1).Width(48).Pixels(
        48, 32, ImplementPixels(48, 32)));
    children.push_back({kPicture, 420, 4});

    // Readings: a panel, its name, the value and its unit.
    struct Panel {
        std::int16_t x, y;
        const char* name;
        const char* unit;
        std::uint16_t number, variable;
        float scale;
        std::uint8_t decimals;
    };
    const Panel panels[] = {
        {10, 52, "Speed", "km/h", kSpeed, kSpeedVariable, 0.1f, 1},
        {250, 52, "Rate", "l/ha", kRate, kRateVariable, 1.0f, 0},
        {10, 148, "Area", "ha", kArea, kAreaVariable, 0.01f, 2},
    };
    // Frame ids continue from 900, above every id in the enum.
    std::uint16_t panelId = 900;
    for (const Panel& p : panels) {
        records.push_back(
            pw::OutputRectangle(panelId).LineAttributes(kFrameLine).FillAttributes(kPanelFill).Size(220, 84));
        // The frame goes in before its texts and value, so its fill lies beneath them. The id
        // moves on only here, after the record has used it.
        children.push_back({panelId++, p.x, p.y});
        text(p.name, kTextFont, static_cast<std::int16_t>(p.x + 8), static_cast<std::int16_t>(p.y + 6), 120, 16);
        records.push_back(reading(p.number, p.variable, p.scale, p.decimals));
        children.push_back({p.number, static_cast<std::int16_t>(p.x + 8), static_cast<std::int16_t>(p.y + 36)});
        // The value field starts at x + 8 and is 120 wide, so it ends at x + 128 and the unit
        // follows 6 pixels later. Both end at y + 70, which puts them on a common lower edge.
        text(p.unit, kTextFont, static_cast<std::int16_t>(p.x + 134), static_cast<std::int16_t>(p.y + 54), 70, 16);
    }
    // Raw values, scaled by the number objects: 125 times 0.1 shows as 12.5, 150 as it is, and 325
    // times 0.01 as 3.25.
    records.push_back(pw::NumberVariable(kSpeedVariable, 125));
    records.push_back(pw::NumberVariable(kRateVariable, 150));
    records.push_back(pw::NumberVariable(kAreaVariable, 325));

    // Boom pressure on a meter, tank level and fill progress on bars.
    records.push_back(pw::NumberVariable(kPressureVariable, 32));
    // The variable's 32 on a range of 0 to 60 puts the needle a little past the middle.
    records.push_back(pw::Meter(kPressure).Width(110).Colours(12, 0, 9).Options(7).Ticks(6).Angles(160, 110).Range(0, 60).Variable(
        kPressureVariable));
    children.push_back({kPressure, 250, 146});
    text("bar", kSmallFont, 292, 236, 30, 12);
    records.push_back(pw::NumberVariable(kTankVariable, 62));
    records.push_back(pw::LinearBarGraph(kTank).Size(34, 150).Colours(9, 12).Options(1 | 2 | 4 | 32).Ticks(5).Target(20).Variable(
        kTankVariable));
    children.push_back({kTank, 400, 146});
    text("Tank", kSmallFont, 394, 300, 50, 12);
    // Carries its value of 45 in its own record, unlike the tank bar, which reads a variable.
    records.push_back(pw::LinearBarGraph(kFill).Size(220, 18).Colours(3, 12).Options(1 | 16 | 32).Value(45));
    children.push_back({kFill, 10, 240});

    // The field's outline, with the part already sprayed.
    records.push_back(pw::OutputPolygon(kField)
                          .LineAttributes(kLine)
                          .FillAttributes(kFieldFill)
                          .Size(220, 130)
                          .Type(0)
                          .Points({{10, 0}, {200, 12}, {219, 90}, {150, 129}, {0, 110}}));
    // The outline's points run from 0 to 219 and 0 to 129, filling the object's 220 by 130
    // exactly.
    children.push_back({kField, 10, 268});

    // The product, chosen from a list.
    text("Product", kTextFont, 250, 330, 120, 16);
    // Collects the entries' ids in order, since the list refers to its entries by id and selects
    // by position: value 0 is the first, "Wheat". The entries are not children of the mask.
    std::vector<std::uint16_t> items;
    const char* products[] = {"Wheat", "Barley", "Maize"};
    for (std::uint16_t i = 0; i < 3; ++i) {
        const auto id = static_cast<std::uint16_t>(kFirstItem + i);
        records.push_back(pw::OutputString(id).Size(140, 28).Background(7).Font(kTextFont).Text(products[i]));
        items.push_back(id);
    }
    records.push_back(pw::InputList(kProduct).Size(170, 28).Items(items).Value(0));
    children.push_back({kProduct, 250, 352});

    // Written once children is complete; an object added to that list further down would not
    // appear on the mask.
    records.push_back(pw::DataMask(kMask).Background(1).SoftKeyMask(kSoftKeys).Children(children));

    // Soft keys, each with its label.
    records.push_back(pw::SoftKeyMask(kSoftKeys).Background(8).Keys({kKeyMenu, kKeyBoom, kKeyUp, kKeyDown}));
    // Has to name the same ids as the soft key mask above, as each key listed there gets its
    // record from this table.
    const struct {
        std::uint16_t id;
        std::uint8_t colour;
        const char* label;
    } keys[] = {{kKeyMenu, 14, "Menu"}, {kKeyBoom, 11, "Boom"}, {kKeyUp, 7, "Up"}, {kKeyDown, 7, "Down"}};
    // The keys get codes 10 to 13 in table order, apart from the start button's 1.
    std::uint8_t code = 10;
    for (const auto& key : keys) {
        const std::uint16_t label = nextText++;
        records.push_back(pw::OutputString(label).Size(72, 16).Font(kTextFont).Options(1).Justification(1).Text(key.label));
        records.push_back(pw::Key(key.id).Background(key.colour).KeyCode(code++).Children({{label, 4, 32}}));
    }
    return records;
}

} // namespace vtrealistic
