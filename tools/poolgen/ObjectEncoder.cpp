/*
 * Turns one parsed source object into the bytes of its record. Encode picks the record method by
 * the object's type number; that method reads attributes through typed helpers, which supply
 * defaults, check ranges and resolve names to object ids, and hands the values to a builder.
 * Lookups leave their names in m_used, and Encode afterwards reports the attributes that were not
 * asked for. Problems go to the compiler's diagnostics while encoding mostly goes on with a
 * substitute value, so getting a record back does not mean the object had no errors.
 */
#include "ObjectEncoder.hpp"

#include <array>
#include <cctype>
#include <cstdlib>

#include "OSWrapper/WideChar.hpp"
#include "PoolTypes.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"

namespace poolgen {
namespace pw = vtpoolwriter;

namespace {

// The ISO 11783-6 standard colours by name; any other colour by its index.
constexpr std::array<const char*, 16> kColourNames = {
    "black", "white", "green", "teal", "maroon", "purple", "olive", "silver",
    "grey",  "blue",  "lime",  "cyan", "red",    "magenta", "yellow", "navy",
};

// Each type value is also the index of its method in the table in Encode, and the two must stay in
// step. kAnyType is no type: 0xFF lies past that table, and RefByName lets it match everything.
constexpr std::uint8_t kDataMask = 1, kAlarmMask = 2, kSoftKeyMask = 4, kKey = 5,
                       kInputString = 8, kNumberVariable = 21, kStringVariable = 22, kFontAttributes = 23,
                       kLineAttributes = 24, kFillAttributes = 25, kInputAttributes = 26, kMacro = 28,
                       kPictureGraphic = 20, kAnyType = 0xFF;

} // namespace

const SourceAttribute* ObjectEncoder::Attribute(const std::string& name)
{
    m_used.insert(name);
    auto it = m_object.attributes.find(name);
    return it == m_object.attributes.end() ? nullptr : &it->second;
}

// Meant for problems that are the same in every language, so outside the English pass the message
// is dropped. What a translation can cause, such as a text that is too long, goes straight to
// m_diagnostics. Reporting does not stop the encoding; the caller still has to supply a value.
void ObjectEncoder::Error(const SourcePlace& place, const std::string& message)
{
    if (m_englishPass)
        m_compiler.m_diagnostics.Error(place, m_object.element + " " + m_object.name + ": " + message);
}

// An absent, malformed or out-of-range attribute gives fallback, which is not itself checked
// against low and high. Base 0 lets the prefix choose the notation: "31", "0x1F" and the octal
// "037" are all 31.
std::int64_t ObjectEncoder::Integer(const std::string& name, std::int64_t fallback, std::int64_t low, std::int64_t high)
{
    const SourceAttribute* attribute = Attribute(name);
    if (attribute == nullptr)
        return fallback;
    char* end = nullptr;
    const std::int64_t value = std::strtoll(attribute->value.c_str(), &end, 0);
    // The empty check is needed because strtoll leaves *end at '\0' for "", which would pass as 0.
    // Digits too many for 64 bits are clamped by strtoll and then fail any narrower range.
    if (attribute->value.empty() || *end != '\0' || value < low || value > high) {
        Error(attribute->place, name + "=\"" + attribute->value + "\" is not a number from " + std::to_string(low) +
                                    " to " + std::to_string(high));
        return fallback;
    }
    return value;
}

float ObjectEncoder::Float(const std::string& name, float fallback)
{
    const SourceAttribute* attribute = Attribute(name);
    if (attribute == nullptr)
        return fallback;
    char* end = nullptr;
    const float value = std::strtof(attribute->value.c_str(), &end);
    if (attribute->value.empty() || *end != '\0') {
        Error(attribute->place, name + "=\"" + attribute->value + "\" is not a number");
        return fallback;
    }
    return value;
}

// A colour name is matched exactly and gives its index, so "red" is 12. Everything else, an absent
// attribute included, is left to U8, which reads the attribute again by its name.
std::uint8_t ObjectEncoder::Colour(const std::string& name, std::uint8_t fallback)
{
    if (const SourceAttribute* attribute = Attribute(name))
        for (std::size_t i = 0; i < kColourNames.size(); ++i)
            if (attribute->value == kColourNames[i])
                return static_cast<std::uint8_t>(i);
    return U8(name, fallback);
}

// An unknown target gives 0xFFFF, the null object id of ISO 11783-6. A target of the wrong type is
// reported, yet its id is still returned so that encoding can go on. role only words the message.
std::uint16_t ObjectEncoder::RefByName(const std::string& target, const SourcePlace& place,
                                       std::initializer_list<std::uint8_t> types, const std::string& role)
{
    const SourceObject* object = m_compiler.Find(target);
    if (object == nullptr) {
        Error(place, role + " refers to '" + target + "', which is no object of the pool");
        return 0xFFFF;
    }
    bool allowed = false;
    std::string expected;
    // Goes on after a match because expected is built in the same loop; the message needs the
    // whole list when nothing matched.
    for (std::uint8_t type : types) {
        allowed = allowed || type == kAnyType || type == object->type;
        expected += (expected.empty() ? "" : " or ") + std::string(ElementOfType(type));
    }
    if (!allowed)
        Error(place, role + " refers to '" + target + "', a " + object->element + " (" + object->place.Text() +
                         "); it must be a " + expected);
    return object->id;
}

// An absent attribute is no error and gives 0xFFFF, so a reference read this way is optional.
std::uint16_t ObjectEncoder::Ref(const std::string& name, std::initializer_list<std::uint8_t> types)
{
    const SourceAttribute* attribute = Attribute(name);
    if (attribute == nullptr)
        return 0xFFFF;
    return RefByName(attribute->value, attribute->place, types, name);
}

// Converts by way of UTF-16: U+00FC, two bytes in UTF-8, becomes the single byte FC, while U+20AC
// is refused. The result has one byte per character, which is what the callers' size checks count.
// A failure is reported in any pass and gives an empty string.
std::string ObjectEncoder::Latin1(const std::string& utf8, const SourcePlace& place, const std::string& what)
{
    // Every character of ISO 8859-1 is the code point of the same number, so
    // what is above 0xFF (or not UTF-8 at all, U+FFFD) has no byte there.
    std::u16string wide;
    std::string bytes;
    bool fits = NarrowToWideString(CP_UTF8, utf8, wide);
    // A character beyond U+FFFF arrives as two surrogates, both above 0xFF, so it is refused as
    // well.
    for (char16_t unit : wide)
        fits = fits && unit <= 0xFF;
    if (fits)
        fits = WideToNarrowString(CP_ISO_8859_FIRST, wide, bytes);
    if (!fits) {
        m_compiler.m_diagnostics.Error(place, what + " holds a character ISO 8859-1 cannot hold");
        return {};
    }
    return bytes;
}

// Takes the text by key from the language's texts or from a literal, brings it to ISO 8859-1, then
// applies length or maximum and the limits of the user interface. A text that is too long is
// reported and returned uncut. With neither attribute the text is empty, and length can still fill
// it with blanks.
std::string ObjectEncoder::Text(std::size_t maximum)
{
    const SourceAttribute* key = Attribute("text");
    const SourceAttribute* literal = Attribute("value");
    std::string text;
    std::string language = m_language.code;
    if (key != nullptr && literal != nullptr) {
        Error(key->place, "give either text (a key) or value (the text itself), not both");
    } else if (key != nullptr) {
        auto found = m_language.texts.find(key->value);
        const LanguageTexts* english = m_compiler.English();
        if (found == m_language.texts.end() && english != nullptr && english != &m_language) {
            found = english->texts.find(key->value);
            // The size messages further down name the language whose text was measured, which is
            // now the English one.
            language = "en";
            if (found != english->texts.end())
                m_compiler.m_diagnostics.Note(m_language.file + ": no text '" + key->value + "'; English stands in");
        }
        if (found == m_language.texts.end() && (english == nullptr || found == english->texts.end())) {
            if (m_englishPass)
                m_compiler.m_diagnostics.Error(key->place, "text '" + key->value + "' is in no text file of English");
        } else {
            // The place passed on is that of the text's own entry, so an unfit character is
            // reported at the translation and not at the object that uses it.
            text = Latin1(found->second.text, found->second.place, "text '" + key->value + "'");
        }
    } else if (literal != nullptr) {
        text = Latin1(literal->value, literal->place, "value");
    }

    const SourcePlace& place = key != nullptr ? key->place : m_object.place;
    if (const SourceAttribute* length = Attribute("length")) {
        // The text is padded to exactly length: "Off" with length 8 gets five blanks. Integer
        // already keeps length within maximum, so this branch needs no second check against it.
        const std::int64_t wanted = Integer("length", 0, 0, static_cast<std::int64_t>(maximum));
        if (text.size() > static_cast<std::size_t>(wanted))
            m_compiler.m_diagnostics.Error(length->place, m_object.name + ": the " + language + " text holds " +
                                                              std::to_string(text.size()) + " bytes, more than length " +
                                                              std::to_string(wanted));
        else
            text.resize(static_cast<std::size_t>(wanted), ' ');
    } else if (text.size() > maximum) {
        m_compiler.m_diagnostics.Error(place, m_object.name + ": the " + language + " text holds " +
                                                  std::to_string(text.size()) + " bytes, more than " +
                                                  std::to_string(maximum));
    }

    // Texts the user interface gets back from the terminal come through a
    // message of its own that carries only so many bytes.
    const PoolSettings& settings = *m_compiler.m_pool.settings;
    // Measured after the padding, so blanks added by length count too. A limit of 0 means there is
    // none.
    if (m_object.type == kInputString && settings.inputStringLimit != 0 && text.size() > settings.inputStringLimit)
        m_compiler.m_diagnostics.Error(place, m_object.name + ": an Input String of " + std::to_string(text.size()) +
                                                  " characters (" + language + "); the user interface receives at most " +
                                                  std::to_string(settings.inputStringLimit));
    // readBack is not written into the record; it only asks for this check. Reading it here also
    // keeps Encode from reporting it as unknown.
    if (const SourceAttribute* readBack = Attribute("readBack")) {
        if (readBack->value != "true" && readBack->value != "false")
            Error(readBack->place, "readBack is \"true\" or \"false\"");
        else if (readBack->value == "true" && settings.readBackLimit != 0 && text.size() > settings.readBackLimit)
            m_compiler.m_diagnostics.Error(place, m_object.name + ": read back, it holds " +
                                                      std::to_string(text.size()) + " bytes (" + language +
                                                      "); the user interface receives at most " +
                                                      std::to_string(settings.readBackLimit));
    }
    return text;
}

// Keeps the source order. A child whose name is not found stays in the list as 0xFFFF, so one
// mistake does not hide those in later children. 255 is the most a one-byte count can hold.
std::vector<pw::Child> ObjectEncoder::Children()
{
    std::vector<pw::Child> children;
    for (const SourceChild& child : m_object.children) {
        if (child.x < -32768 || child.x > 32767 || child.y < -32768 || child.y > 32767)
            Error(child.place, "a child's position is from -32768 to 32767");
        children.push_back({RefByName(child.name, child.place, {kAnyType}, "a child"), std::int16_t(child.x),
                            std::int16_t(child.y)});
    }
    if (children.size() > 255)
        Error(m_object.place, "more than 255 children");
    return children;
}

// Children known by their place in the list, without coordinates. An entry with no name becomes
// 0xFFFF and keeps its slot, so the entries after it do not move up; types applies to the named
// ones.
std::vector<std::uint16_t> ObjectEncoder::ListedChildren(std::initializer_list<std::uint8_t> types)
{
    std::vector<std::uint16_t> ids;
    for (const SourceChild& child : m_object.children)
        ids.push_back(child.name.empty() ? 0xFFFF : RefByName(child.name, child.place, types, "an entry"));
    if (ids.size() > 255)
        Error(m_object.place, "more than 255 entries");
    return ids;
}

// Event and macro take one byte each, so a reference can tell macros apart only by ids from 0 to
// 255. The event number may be written in hexadecimal, as in Integer, but 0 is refused.
std::vector<pw::MacroRef> ObjectEncoder::Macros()
{
    std::vector<pw::MacroRef> macros;
    for (const SourceMacroRef& ref : m_object.macros) {
        char* end = nullptr;
        const long event = std::strtol(ref.event.c_str(), &end, 0);
        if (ref.event.empty() || *end != '\0' || event < 1 || event > 255)
            Error(ref.place, "OnEvent event=\"" + ref.event + "\" is not an event number");
        const std::uint16_t macro = RefByName(ref.macro, ref.place, {kMacro}, "OnEvent");
        macros.push_back({std::uint8_t(event), std::uint8_t(macro)});
    }
    if (macros.size() > 255)
        Error(m_object.place, "more than 255 macros");
    return macros;
}

// Collects one entry per pixel, row after row, skipping white space, so "0 1 F F" is a row of
// four. format is read first because it decides whether digits above 1 are allowed. Digits end at
// F, so even a 256-colour picture uses only the first 16 colours. A bad row gives an empty record,
// since the pixels would no longer fill width times height.
Bytes ObjectEncoder::Picture()
{
    const std::uint8_t format = U8("format", 1);
    if (format > 2)
        Error(m_object.place, "format is 0 (monochrome), 1 (16 colours) or 2 (256 colours)");
    Bytes pixels;
    std::size_t width = 0;
    for (const std::string& row : m_object.rows) {
        std::size_t count = 0;
        for (char c : row) {
            if (std::isspace(static_cast<unsigned char>(c)))
                continue;
            if (!std::isxdigit(static_cast<unsigned char>(c)) || (format == 0 && c != '0' && c != '1')) {
                Error(m_object.place, std::string("a Row holds '") + c + "'; pixels are colours 0 to F, one digit each" +
                                          (format == 0 ? " (0 or 1 in monochrome)" : ""));
                return {};
            }
            pixels.push_back(static_cast<std::uint8_t>(std::stoi(std::string(1, c), nullptr, 16)));
            ++count;
        }
        // The first row sets the width that the others must match. If it is empty, width stays 0
        // and the count == 0 test below catches it.
        if (width == 0)
            width = count;
        if (count != width || count == 0) {
            Error(m_object.place, "every Row holds the same number of pixels");
            return {};
        }
    }
    if (m_object.rows.empty() || width > 65535 || m_object.rows.size() > 65535) {
        Error(m_object.place, "a picture has from 1 to 65535 Rows of pixels");
        return {};
    }
    const auto actualWidth = static_cast<std::uint16_t>(width);
    // The width attribute may differ from the number of pixels in a row, which is its default;
    // Pixels gets the real one.
    return pw::PictureGraphic(m_object.id)
        .Width(U16("width", actualWidth))
        .Format(format)
        .Options(U8("options", 0))
        .TransparencyColour(Colour("transparency", 0))
        .Macros(Macros())
        .Pixels(actualWidth, static_cast<std::uint16_t>(m_object.rows.size()), std::move(pixels));
}

// Without a languages attribute the list is made from the loaded texts, a code and a blank for
// each. The loop cuts it at the blanks: "de en " gives "de" at 0 and "en" at 3, then start is 6
// and it ends. Two blanks in a row make an empty piece, which is skipped; a piece of any other
// length than two is reported and left out.
Bytes ObjectEncoder::WorkingSetRecord(std::uint16_t id)
{
    std::vector<std::string> codes;
    std::string list;
    if (const SourceAttribute* given = Attribute("languages"))
        list = given->value;
    else
        for (const LanguageTexts& texts : m_compiler.m_texts)
            list += texts.code + " ";
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = list.find(' ', start);
        end = end == std::string::npos ? list.size() : end;
        if (end - start == 2)
            codes.push_back(list.substr(start, 2));
        else if (end > start)
            Error(m_object.place, "languages lists two-letter codes separated by spaces");
        start = end + 1;
    }
    return pw::WorkingSet(id)
        .Background(Colour("background", 1))
        .Selectable(U8("selectable", 1))
        .ActiveMask(Ref("activeMask", {kDataMask, kAlarmMask}))
        .Languages(codes)
        .Children(Children())
        .Macros(Macros());
}

Bytes ObjectEncoder::DataMaskRecord(std::uint16_t id)
{
    return pw::DataMask(id)
        .Background(Colour("background", 1))
        .SoftKeyMask(Ref("softKeyMask", {kSoftKeyMask}))
        .Children(Children())
        .Macros(Macros());
}

Bytes ObjectEncoder::AlarmMaskRecord(std::uint16_t id)
{
    return pw::AlarmMask(id)
        .Background(Colour("background", 1))
        .SoftKeyMask(Ref("softKeyMask", {kSoftKeyMask}))
        .Priority(U8("priority", 1))
        .AcousticSignal(U8("acousticSignal", 3))
        .Children(Children())
        .Macros(Macros());
}

// A missing width or height becomes 0 without a message, here and in the other records that have
// both.
Bytes ObjectEncoder::ContainerRecord(std::uint16_t id)
{
    return pw::Container(id)
        .Size(U16("width", 0), U16("height", 0))
        .Hidden(U8("hidden", 0))
        .Children(Children())
        .Macros(Macros());
}

// 27 and 3 are ObjectPointer and Container, by their index in the table in Encode. An entry with
// no name leaves its key position empty.
Bytes ObjectEncoder::SoftKeyMaskRecord(std::uint16_t id)
{
    return pw::SoftKeyMask(id)
        .Background(Colour("background", 1))
        .Keys(ListedChildren({kKey, 27, 3}))
        .Macros(Macros());
}

Bytes ObjectEncoder::KeyRecord(std::uint16_t id)
{
    return pw::Key(id)
        .Background(Colour("background", 7))
        .KeyCode(U8("keyCode", 0))
        .Children(Children())
        .Macros(Macros());
}

Bytes ObjectEncoder::ButtonRecord(std::uint16_t id)
{
    return pw::Button(id)
        .Size(U16("width", 0), U16("height", 0))
        .Background(Colour("background", 7))
        .Border(Colour("border", 0))
        .KeyCode(U8("keyCode", 0))
        .Options(U8("options", 0))
        .Children(Children())
        .Macros(Macros());
}

Bytes ObjectEncoder::InputBooleanRecord(std::uint16_t id)
{
    return pw::InputBoolean(id)
        .Background(Colour("background", 1))
        .Width(U16("width", 20))
        .Foreground(Ref("foreground", {kFontAttributes}))
        .Variable(Ref("variable", {kNumberVariable}))
        .Value(U8("value", 0))
        .Enabled(U8("enabled", 1))
        .Macros(Macros());
}

// 255 is the most a one-byte length can tell. Text applies inputStringLimit as well, because it
// tests for this object type.
Bytes ObjectEncoder::InputStringRecord(std::uint16_t id)
{
    return pw::InputString(id)
        .Size(U16("width", 0), U16("height", 0))
        .Background(Colour("background", 1))
        .Font(Ref("font", {kFontAttributes}))
        .InputAttributes(Ref("inputAttributes", {kInputAttributes}))
        .Options(U8("options", 0))
        .Variable(Ref("variable", {kStringVariable}))
        .Justification(U8("justification", 0))
        .Text(Text(255))
        .Enabled(U8("enabled", 1))
        .Macros(Macros());
}

// value, min and max are raw unsigned numbers. The terminal shows (value + offset) * scale, so 250
// with offset -50 and scale 0.1 appears as 20. Without min and max the whole 32-bit range is
// allowed.
Bytes ObjectEncoder::InputNumberRecord(std::uint16_t id)
{
    return pw::InputNumber(id)
        .Size(U16("width", 0), U16("height", 0))
        .Background(Colour("background", 1))
        .Font(Ref("font", {kFontAttributes}))
        .Options(U8("options", 0))
        .Variable(Ref("variable", {kNumberVariable}))
        .Value(U32("value", 0))
        .Limits(U32("min", 0), U32("max", 0xFFFFFFFF))
        .Offset(I32("offset", 0))
        .Scale(Float("scale", 1.0f))
        .Decimals(U8("decimals", 0))
        .Format(U8("format", 0))
        .Justification(U8("justification", 0))
        .Options2(U8("options2", 1))
        .Macros(Macros());
}

// value is an index into the items. With at most 255 entries the last index is 254, so the default
// of 255 selects none.
Bytes ObjectEncoder::InputListRecord(std::uint16_t id)
{
    return pw::InputList(id)
        .Size(U16("width", 0), U16("height", 0))
        .Variable(Ref("variable", {kNumberVariable}))
        .Value(U8("value", 255))
        .Options(U8("options", 1))
        .Items(ListedChildren({kAnyType}))
        .Macros(Macros());
}

Bytes ObjectEncoder::OutputStringRecord(std::uint16_t id)
{
    return pw::OutputString(id)
        .Size(U16("width", 0), U16("height", 0))
        .Background(Colour("background", 1))
        .Font(Ref("font", {kFontAttributes}))
        .Options(U8("options", 0))
        .Variable(Ref("variable", {kStringVariable}))
        .Justification(U8("justification", 0))
        .Text(Text(65535))
        .Macros(Macros());
}

// Reads no min or max, unlike InputNumberRecord, so giving them here ends as an unknown attribute
// in Encode.
Bytes ObjectEncoder::OutputNumberRecord(std::uint16_t id)
{
    return pw::OutputNumber(id)
        .Size(U16("width", 0), U16("height", 0))
        .Background(Colour("background", 1))
        .Font(Ref("font", {kFontAttributes}))
        .Options(U8("options", 0))
        .Variable(Ref("variable", {kNumberVariable}))
        .Value(U32("value", 0))
        .Offset(I32("offset", 0))
        .Scale(Float("scale", 1.0f))
        .Decimals(U8("decimals", 0))
        .Format(U8("format", 0))
        .Justification(U8("justification", 0))
        .Macros(Macros());
}

Bytes ObjectEncoder::LineRecord(std::uint16_t id)
{
    return pw::OutputLine(id)
        .LineAttributes(Ref("lineAttributes", {kLineAttributes}))
        .Size(U16("width", 0), U16("height", 0))
        .Direction(U8("direction", 0))
        .Macros(Macros());
}

// Without fillAttributes the reference is 0xFFFF and the shape stays unfilled; the ellipse and the
// polygon do the same.
Bytes ObjectEncoder::RectangleRecord(std::uint16_t id)
{
    return pw::OutputRectangle(id)
        .LineAttributes(Ref("lineAttributes", {kLineAttributes}))
        .Size(U16("width", 0), U16("height", 0))
        .Suppression(U8("suppression", 0))
        .FillAttributes(Ref("fillAttributes", {kFillAttributes}))
        .Macros(Macros());
}

Bytes ObjectEncoder::EllipseRecord(std::uint16_t id)
{
    return pw::OutputEllipse(id)
        .LineAttributes(Ref("lineAttributes", {kLineAttributes}))
        .Size(U16("width", 0), U16("height", 0))
        .Type(U8("ellipseType", 0))
        .Angles(U8("startAngle", 0), U8("endAngle", 0))
        .FillAttributes(Ref("fillAttributes", {kFillAttributes}))
        .Macros(Macros());
}

// A bad point is reported but stays in the list, so the count below is that of the source. The
// order is kept because it is the order in which the corners are joined.
Bytes ObjectEncoder::PolygonRecord(std::uint16_t id)
{
    std::vector<pw::Point> points;
    for (const auto& [x, y] : m_object.points) {
        if (x < 0 || y < 0)
            Error(m_object.place, "a Point lies at 0 or more in both directions");
        points.emplace_back(std::uint16_t(x), std::uint16_t(y));
    }
    if (points.size() < 3 || points.size() > 255)
        Error(m_object.place, "a Polygon has from 3 to 255 Points");
    return pw::OutputPolygon(id)
        .Size(U16("width", 0), U16("height", 0))
        .LineAttributes(Ref("lineAttributes", {kLineAttributes}))
        .FillAttributes(Ref("fillAttributes", {kFillAttributes}))
        .Type(U8("polygonType", 0))
        .Points(points)
        .Macros(Macros());
}

Bytes ObjectEncoder::MeterRecord(std::uint16_t id)
{
    return pw::Meter(id)
        .Width(U16("width", 0))
        .Colours(Colour("needle", 0), Colour("border", 0), Colour("arc", 0))
        .Options(U8("options", 0))
        .Ticks(U8("ticks", 0))
        .Angles(U8("startAngle", 0), U8("endAngle", 0))
        .Range(U16("min", 0), U16("max", 100))
        .Variable(Ref("variable", {kNumberVariable}))
        .Value(U16("value", 0))
        .Macros(Macros());
}

// The target can be a fixed number or a variable, and both fields are written; 0xFFFF in the
// second says that there is no variable.
Bytes ObjectEncoder::LinearBarGraphRecord(std::uint16_t id)
{
    return pw::LinearBarGraph(id)
        .Size(U16("width", 0), U16("height", 0))
        .Colours(Colour("colour", 0), Colour("targetColour", 0))
        .Options(U8("options", 0))
        .Ticks(U8("ticks", 0))
        .Range(U16("min", 0), U16("max", 100))
        .Variable(Ref("variable", {kNumberVariable}))
        .Value(U16("value", 0))
        .Target(U16("target", 0), Ref("targetVariable", {kNumberVariable}))
        .Macros(Macros());
}

Bytes ObjectEncoder::ArchedBarGraphRecord(std::uint16_t id)
{
    return pw::ArchedBarGraph(id)
        .Size(U16("width", 0), U16("height", 0))
        .Colours(Colour("colour", 0), Colour("targetColour", 0))
        .Options(U8("options", 0))
        .Angles(U8("startAngle", 0), U8("endAngle", 0))
        .BarWidth(U16("barWidth", 1))
        .Range(U16("min", 0), U16("max", 100))
        .Variable(Ref("variable", {kNumberVariable}))
        .Value(U16("value", 0))
        .Target(U16("target", 0), Ref("targetVariable", {kNumberVariable}))
        .Macros(Macros());
}

// The id goes unused because Picture takes m_object.id, the same number that Encode passes.
Bytes ObjectEncoder::PictureGraphicRecord(std::uint16_t)
{
    return Picture();
}

Bytes ObjectEncoder::NumberVariableRecord(std::uint16_t id)
{
    return pw::NumberVariable(id, U32("value", 0));
}

// A later string cannot be longer than the one stored here, so length reserves room: "Off" with
// length 20 is stored with 17 blanks.
Bytes ObjectEncoder::StringVariableRecord(std::uint16_t id)
{
    return pw::StringVariable(id, Text(65535));
}

Bytes ObjectEncoder::FontAttributesRecord(std::uint16_t id)
{
    return pw::FontAttributes(id)
        .Colour(Colour("colour", 0))
        .Size(U8("size", 2))
        .Type(U8("fontType", 0))
        .Style(U8("style", 0))
        .Macros(Macros());
}

// The default art has all 16 bits set, which is a line without gaps.
Bytes ObjectEncoder::LineAttributesRecord(std::uint16_t id)
{
    return pw::LineAttributes(id)
        .Colour(Colour("colour", 0))
        .Width(U8("width", 1))
        .Art(U16("art", 0xFFFF))
        .Macros(Macros());
}

Bytes ObjectEncoder::FillAttributesRecord(std::uint16_t id)
{
    return pw::FillAttributes(id)
        .Type(U8("fillType", 2))
        .Colour(Colour("colour", 0))
        .Pattern(Ref("pattern", {kPictureGraphic}))
        .Macros(Macros());
}

// Converted before counting, so the limit of 255 applies to bytes of the record and not to bytes
// of the UTF-8 source.
Bytes ObjectEncoder::InputAttributesRecord(std::uint16_t id)
{
    std::string characters;
    if (const SourceAttribute* given = Attribute("characters"))
        characters = Latin1(given->value, given->place, "characters");
    if (characters.size() > 255)
        Error(m_object.place, "more than 255 characters");
    return pw::InputAttributes(id)
        .ValidationType(U8("validationType", 0))
        .Characters(characters)
        .Macros(Macros());
}

// Here value names an object and is neither number nor text. Without it the pointer starts at
// 0xFFFF and points at nothing.
Bytes ObjectEncoder::ObjectPointerRecord(std::uint16_t id)
{
    return pw::ObjectPointer(id, Ref("value", {kAnyType}));
}

// The commands are joined in source order with nothing between them. 65535 is the most a two-byte
// count can hold.
Bytes ObjectEncoder::MacroRecord(std::uint16_t id)
{
    Bytes commands;
    for (const SourceMessage& command : m_object.commands) {
        const Bytes bytes = m_compiler.Message(command);
        commands.insert(commands.end(), bytes.begin(), bytes.end());
    }
    if (commands.size() > 65535)
        Error(m_object.place, "more than 65535 bytes of commands");
    return pw::Macro(id, commands);
}

Bytes ObjectEncoder::Encode()
{
    using Encoder = Bytes (ObjectEncoder::*)(std::uint16_t);
    // The object type is the index, so no entry may move or be left out: type 0 is the WorkingSet
    // and type 28 the Macro. A new type goes at the end, and the array's size grows with it.
    static constexpr std::array<Encoder, 29> kEncoders = {
        &ObjectEncoder::WorkingSetRecord,
        &ObjectEncoder::DataMaskRecord,
        &ObjectEncoder::AlarmMaskRecord,
        &ObjectEncoder::ContainerRecord,
        &ObjectEncoder::SoftKeyMaskRecord,
        &ObjectEncoder::KeyRecord,
        &ObjectEncoder::ButtonRecord,
        &ObjectEncoder::InputBooleanRecord,
        &ObjectEncoder::InputStringRecord,
        &ObjectEncoder::InputNumberRecord,
        &ObjectEncoder::InputListRecord,
        &ObjectEncoder::OutputStringRecord,
        &ObjectEncoder::OutputNumberRecord,
        &ObjectEncoder::LineRecord,
        &ObjectEncoder::RectangleRecord,
        &ObjectEncoder::EllipseRecord,
        &ObjectEncoder::PolygonRecord,
        &ObjectEncoder::MeterRecord,
        &ObjectEncoder::LinearBarGraphRecord,
        &ObjectEncoder::ArchedBarGraphRecord,
        &ObjectEncoder::PictureGraphicRecord,
        &ObjectEncoder::NumberVariableRecord,
        &ObjectEncoder::StringVariableRecord,
        &ObjectEncoder::FontAttributesRecord,
        &ObjectEncoder::LineAttributesRecord,
        &ObjectEncoder::FillAttributesRecord,
        &ObjectEncoder::InputAttributesRecord,
        &ObjectEncoder::ObjectPointerRecord,
        &ObjectEncoder::MacroRecord,
    };
    Bytes record;
    // A type past the table gives an empty record and an error instead of a read beyond the array.
    if (m_object.type < kEncoders.size())
        record = (this->*kEncoders[m_object.type])(m_object.id);
    else
        Error(m_object.place, "no record is written for this type");

    // Has to come after the record is made, since m_used is filled by the record method. The
    // checks find what that method did not read and would otherwise drop without a word.
    if (m_englishPass) {
        for (const auto& [name, attribute] : m_object.attributes)
            if (m_used.count(name) == 0)
                Error(attribute.place, "has no attribute '" + name + "'");
        if (!m_object.rows.empty() && m_object.type != kPictureGraphic)
            Error(m_object.place, "only a PictureGraphic has Rows");
        if (m_object.children.size() != 0 && !HoldsPlacedChildren(m_object.type) &&
            !HoldsListedChildren(m_object.type))
            Error(m_object.place, "has no children");
        // NumberVariable, StringVariable, ObjectPointer and Macro: their record methods do not
        // call Macros, so an OnEvent there would have no effect.
        if (!m_object.macros.empty() && (m_object.type == 21 || m_object.type == 22 || m_object.type == 27 ||
                                         m_object.type == 28))
            Error(m_object.place, "takes no macros");
    }
    return record;
}

} // namespace poolgen
