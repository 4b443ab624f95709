/*
 * Collects object fields through chained setters and turns them into bytes when the object is
 * converted. Two base templates hold what many records share: the id with its macros, and on top
 * of that a list of positioned children. They take the derived class as parameter, so a chain can
 * mix inherited and own setters in any order; the conversion operator alone fixes the wire order.
 * Setters overwrite, so the last call wins, and fields left alone keep the defaults below.
 * Conversion does not change the object, which can be altered and converted again. The free
 * functions cover objects with few fields and work on finished records.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Builds ISO 11783-6 object records from their fields, as a working set
// would send them: the pool generator writes pool files with it, and tests
// make object pools without pool files.
// Every multi-byte field is little-endian.
namespace vtpoolwriter {

using Bytes = std::vector<std::uint8_t>;

// An object placed inside a parent. It takes six bytes in the parent's record: id, x, y.
struct Child {
    // 0xFFFF is the null object id of ISO 11783-6; as a default here and in the records below it
    // means that no object is referenced.
    std::uint16_t id = 0xFFFF;
    // Signed, so a child can start left of its parent's origin: -2 is sent as FE FF.
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// Binds a macro to an event of the object that carries it; two bytes in the record.
struct MacroRef {
    std::uint8_t event = 0;
    // One byte, so a macro referenced this way needs an id from 0 to 255, although Macro() accepts
    // 16 bits.
    std::uint8_t macro = 0;
};

// The fields of a record with macros, set by chained calls; each record
// converts to its bytes.
template <typename Self> class MacroRecord {
public:
    // Replaces the whole list; a second call does not append to the first.
    Self& Macros(std::vector<MacroRef> macros)
    {
        m_macros = std::move(macros);
        // The cast holds because Self is the class deriving from this base. Returning Self& is
        // what lets a chain go on with the derived class's own setters.
        return static_cast<Self&>(*this);
    }

protected:
    // Protected, so that a record is created through a derived class, which knows its type code.
    explicit MacroRecord(std::uint16_t id) : m_id(id) {}
    std::uint16_t m_id;
    // Written at the end of most records; when it is empty, a count of 0 still goes out.
    std::vector<MacroRef> m_macros;
};

// Adds children for the objects that place others at positions. Objects that list bare ids, such
// as SoftKeyMask and InputList, derive from MacroRecord directly and keep their own lists.
template <typename Self> class ParentRecord : public MacroRecord<Self> {
public:
    Self& Children(std::vector<Child> children)
    {
        // Replaces the list and keeps its order, which is also the order in the record.
        m_children = std::move(children);
        return static_cast<Self&>(*this);
    }

protected:
    explicit ParentRecord(std::uint16_t id) : MacroRecord<Self>(id) {}
    std::vector<Child> m_children;
};

// Type 0, the object that stands for the implement on the terminal and names the mask to show.
class WorkingSet : public ParentRecord<WorkingSet> {
public:
    // The base can be named without its argument because this class is not itself a template;
    // ParentRecord has to spell out MacroRecord<Self>.
    explicit WorkingSet(std::uint16_t id) : ParentRecord(id) {}
    WorkingSet& Background(std::uint8_t colour) { m_background = colour; return *this; }
    WorkingSet& Selectable(std::uint8_t selectable) { m_selectable = selectable; return *this; }
    WorkingSet& ActiveMask(std::uint16_t id) { m_activeMask = id; return *this; }
    // Two letters each.
    WorkingSet& Languages(std::vector<std::string> codes) { m_languages = std::move(codes); return *this; }
    operator Bytes() const;

private:
    std::uint8_t m_background = 0;
    // Selectable unless told otherwise; the byte is written as given.
    std::uint8_t m_selectable = 1;
    // Has to be set for a usable working set, since the default names no mask.
    std::uint16_t m_activeMask = 0xFFFF;
    // The count is written in one byte and the codes go out in this order.
    std::vector<std::string> m_languages;
};

// Type 1, a full screen with an optional soft key mask beside it.
class DataMask : public ParentRecord<DataMask> {
public:
    explicit DataMask(std::uint16_t id) : ParentRecord(id) {}
    DataMask& Background(std::uint8_t colour) { m_background = colour; return *this; }
    // Takes the id of a soft key mask. Within this class the name means this setter and hides the
    // SoftKeyMask record class.
    DataMask& SoftKeyMask(std::uint16_t id) { m_softKeyMask = id; return *this; }
    operator Bytes() const;

private:
    std::uint8_t m_background = 0;
    std::uint16_t m_softKeyMask = 0xFFFF;
};

// Type 2. Like a data mask, with a priority and an acoustic signal written ahead of the counts.
class AlarmMask : public ParentRecord<AlarmMask> {
public:
    explicit AlarmMask(std::uint16_t id) : ParentRecord(id) {}
    AlarmMask& Background(std::uint8_t colour) { m_background = colour; return *this; }
    AlarmMask& SoftKeyMask(std::uint16_t id) { m_softKeyMask = id; return *this; }
    // A code, not a rank that grows with urgency: in the standard 0 is the highest priority, so
    // the default is the most urgent.
    AlarmMask& Priority(std::uint8_t priority) { m_priority = priority; return *this; }
    AlarmMask& AcousticSignal(std::uint8_t signal) { m_signal = signal; return *this; }
    operator Bytes() const;

private:
    std::uint8_t m_background = 0;
    std::uint16_t m_softKeyMask = 0xFFFF;
    std::uint8_t m_priority = 0;
    std::uint8_t m_signal = 0;
};

// Type 3, which groups children so that they can be moved, hidden or reused together.
class Container : public ParentRecord<Container> {
public:
    explicit Container(std::uint16_t id) : ParentRecord(id) {}
    Container& Size(std::uint16_t width, std::uint16_t height)
    {
        m_width = width;
        m_height = height;
        return *this;
    }
    Container& Hidden(std::uint8_t hidden) { m_hidden = hidden; return *this; }
    operator Bytes() const;

private:
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    // 0 shows the container, 1 hides it.
    std::uint8_t m_hidden = 0;
};

// Type 23. Text and number objects refer to it by id, so several of them can share one font.
class FontAttributes : public MacroRecord<FontAttributes> {
public:
    explicit FontAttributes(std::uint16_t id) : MacroRecord(id) {}
    FontAttributes& Colour(std::uint8_t colour) { m_colour = colour; return *this; }
    FontAttributes& Size(std::uint8_t size) { m_size = size; return *this; }
    FontAttributes& Type(std::uint8_t type) { m_type = type; return *this; }
    FontAttributes& Style(std::uint8_t style) { m_style = style; return *this; }
    operator Bytes() const;

private:
    std::uint8_t m_colour = 0;
    // A size code defined by the standard, not a height in pixels.
    std::uint8_t m_size = 0;
    std::uint8_t m_type = 0;
    std::uint8_t m_style = 0;
};

// Type 24, the line style that shapes refer to by id.
class LineAttributes : public MacroRecord<LineAttributes> {
public:
    explicit LineAttributes(std::uint16_t id) : MacroRecord(id) {}
    LineAttributes& Colour(std::uint8_t colour) { m_colour = colour; return *this; }
    LineAttributes& Width(std::uint8_t width) { m_width = width; return *this; }
    LineAttributes& Art(std::uint16_t art) { m_art = art; return *this; }
    operator Bytes() const;

private:
    std::uint8_t m_colour = 0;
    std::uint8_t m_width = 1;
    // A bit pattern repeated along the line; with all sixteen bits set the line is solid.
    std::uint16_t m_art = 0xFFFF;
};

// Type 25, the fill that shapes refer to by id.
class FillAttributes : public MacroRecord<FillAttributes> {
public:
    explicit FillAttributes(std::uint16_t id) : MacroRecord(id) {}
    FillAttributes& Type(std::uint8_t type) { m_type = type; return *this; }
    FillAttributes& Colour(std::uint8_t colour) { m_colour = colour; return *this; }
    FillAttributes& Pattern(std::uint16_t id) { m_pattern = id; return *this; }
    operator Bytes() const;

private:
    std::uint8_t m_type = 0;
    std::uint8_t m_colour = 0;
    // Id of the object that supplies the pattern, not a bit pattern like the line art above.
    std::uint16_t m_pattern = 0xFFFF;
};

// Type 26, the character filter that an input string refers to by id.
class InputAttributes : public MacroRecord<InputAttributes> {
public:
    explicit InputAttributes(std::uint16_t id) : MacroRecord(id) {}
    // 0: the characters are the valid ones; 1: the invalid ones.
    InputAttributes& ValidationType(std::uint8_t type) { m_validation = type; return *this; }
    InputAttributes& Characters(std::string characters) { m_characters = std::move(characters); return *this; }
    operator Bytes() const;

private:
    std::uint8_t m_validation = 0;
    // The length is sent in one byte, so at most 255 characters fit.
    std::string m_characters;
};

// Type 12. The terminal shows (value + offset) * scale: value 1234, offset -200, scale 0.1 and one
// decimal show 103.4.
class OutputNumber : public MacroRecord<OutputNumber> {
public:
    explicit OutputNumber(std::uint16_t id) : MacroRecord(id) {}
    OutputNumber& Size(std::uint16_t width, std::uint16_t height)
    {
        m_width = width;
        m_height = height;
        return *this;
    }
    OutputNumber& Background(std::uint8_t colour) { m_background = colour; return *this; }
    OutputNumber& Font(std::uint16_t id) { m_font = id; return *this; }
    OutputNumber& Options(std::uint8_t options) { m_options = options; return *this; }
    OutputNumber& Variable(std::uint16_t id) { m_variable = id; return *this; }
    // The raw number, before offset and scale. It counts when no variable is set; otherwise the
    // terminal reads the variable.
    OutputNumber& Value(std::uint32_t value) { m_value = value; return *this; }
    OutputNumber& Offset(std::int32_t offset) { m_offset = offset; return *this; }
    OutputNumber& Scale(float scale) { m_scale = scale; return *this; }
    OutputNumber& Decimals(std::uint8_t decimals) { m_decimals = decimals; return *this; }
    OutputNumber& Format(std::uint8_t format) { m_format = format; return *this; }
    OutputNumber& Justification(std::uint8_t justification) { m_justification = justification; return *this; }
    operator Bytes() const;

private:
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint8_t m_background = 0;
    std::uint16_t m_font = 0xFFFF;
    std::uint8_t m_options = 0;
    std::uint16_t m_variable = 0xFFFF;
    std::uint32_t m_value = 0;
    std::int32_t m_offset = 0;
    // Together with offset 0 this shows the raw value unchanged. The record carries the float's
    // bits, not a rounded number.
    float m_scale = 1.0f;
    std::uint8_t m_decimals = 0;
    std::uint8_t m_format = 0;
    std::uint8_t m_justification = 0;
};

// Type 9. Offset and scale work as in an output number, and the limits and a second options byte
// are added.
class InputNumber : public MacroRecord<InputNumber> {
public:
    explicit InputNumber(std::uint16_t id) : MacroRecord(id) {}
    InputNumber& Size(std::uint16_t width, std::uint16_t height)
    {
        m_width = width;
        m_height = height;
        return *this;
    }
    InputNumber& Background(std::uint8_t colour) { m_background = colour; return *this; }
    InputNumber& Font(std::uint16_t id) { m_font = id; return *this; }
    InputNumber& Options(std::uint8_t options) { m_options = options; return *this; }
    InputNumber& Variable(std::uint16_t id) { m_variable = id; return *this; }
    InputNumber& Value(std::uint32_t value) { m_value = value; return *this; }
    // Raw units, as for the value: with offset 0 and scale 0.1, limits of 0 and 500 let the
    // operator enter 0 to 50.
    InputNumber& Limits(std::uint32_t minimum, std::uint32_t maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
        return *this;
    }
    InputNumber& Offset(std::int32_t offset) { m_offset = offset; return *this; }
    InputNumber& Scale(float scale) { m_scale = scale; return *this; }
    InputNumber& Decimals(std::uint8_t decimals) { m_decimals = decimals; return *this; }
    InputNumber& Format(std::uint8_t format) { m_format = format; return *this; }
    InputNumber& Justification(std::uint8_t justification) { m_justification = justification; return *this; }
    // Bit 0 enabled, bit 1 real-time editing.
    InputNumber& Options2(std::uint8_t options2) { m_options2 = options2; return *this; }
    operator Bytes() const;

private:
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint8_t m_background = 0;
    std::uint16_t m_font = 0xFFFF;
    std::uint8_t m_options = 0;
    std::uint16_t m_variable = 0xFFFF;
    std::uint32_t m_value = 0;
    std::uint32_t m_minimum = 0;
    // With minimum 0 the default range is the full 32 bits, so nothing is restricted.
    std::uint32_t m_maximum = 0xFFFFFFFF;
    std::int32_t m_offset = 0;
    float m_scale = 1.0f;
    std::uint8_t m_decimals = 0;
    std::uint8_t m_format = 0;
    std::uint8_t m_justification = 0;
    // Enabled, with real-time editing off.
    std::uint8_t m_options2 = 1;
};

// Type 7, a check box whose single dimension is its width.
class InputBoolean : public MacroRecord<InputBoolean> {
public:
    explicit InputBoolean(std::uint16_t id) : MacroRecord(id) {}
    InputBoolean& Background(std::uint8_t colour) { m_background = colour; return *this; }
    InputBoolean& Width(std::uint16_t width) { m_width = width; return *this; }
    // Takes the id of a font attributes object, unlike Background, which takes a colour number.
    InputBoolean& Foreground(std::uint16_t fontId) { m_foreground = fontId; return *this; }
    InputBoolean& Variable(std::uint16_t id) { m_variable = id; return *this; }
    InputBoolean& Value(std::uint8_t value) { m_value = value; return *this; }
    InputBoolean& Enabled(std::uint8_t enabled) { m_enabled = enabled; return *this; }
    operator Bytes() const;

private:
    std::uint8_t m_background = 0;
    std::uint16_t m_width = 20;
    std::uint16_t m_foreground = 0xFFFF;
    std::uint16_t m_variable = 0xFFFF;
    std::uint8_t m_value = 0;
    // Enabled by default, so a box that should only display its state needs Enabled(0).
    std::uint8_t m_enabled = 1;
};

// Type 11, text that is shown but not edited.
class OutputString : public MacroRecord<OutputString> {
public:
    explicit OutputString(std::uint16_t id) : MacroRecord(id) {}
    OutputString& Size(std::uint16_t width, std::uint16_t height)
    {
        m_width = width;
        m_height = height;
        return *this;
    }
    OutputString& Background(std::uint8_t colour) { m_background = colour; return *this; }
    OutputString& Font(std::uint16_t id) { m_font = id; return *this; }
    OutputString& Options(std::uint8_t options) { m_options = options; return *this; }
    OutputString& Variable(std::uint16_t id) { m_variable = id; return *this; }
    OutputString& Justification(std::uint8_t justification) { m_justification = justification; return *this; }
    // The length is the text's.
    OutputString& Text(std::string text) { m_text = std::move(text); return *this; }
    operator Bytes() const;

private:
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint8_t m_background = 0;
    std::uint16_t m_font = 0xFFFF;
    std::uint8_t m_options = 0;
    // When set, the terminal shows the string variable it names in place of the text.
    std::uint16_t m_variable = 0xFFFF;
    std::uint8_t m_justification = 0;
    // Sent as its plain bytes behind a two-byte length, so up to 65535 bytes fit.
    std::string m_text;
};

// Type 8, editable text. Which characters may be typed is decided by the input attributes it
// refers to.
class InputString : public MacroRecord<InputString> {
public:
    explicit InputString(std::uint16_t id) : MacroRecord(id) {}
    InputString& Size(std::uint16_t width, std::uint16_t height)
    {
        m_width = width;
        m_height = height;
        return *this;
    }
    InputString& Background(std::uint8_t colour) { m_background = colour; return *this; }
    InputString& Font(std::uint16_t id) { m_font = id; return *this; }
    // Takes an id. Inside this class the name hides the InputAttributes record class.
    InputString& InputAttributes(std::uint16_t id) { m_inputAttributes = id; return *this; }
    InputString& Options(std::uint8_t options) { m_options = options; return *this; }
    InputString& Variable(std::uint16_t id) { m_variable = id; return *this; }
    InputString& Justification(std::uint8_t justification) { m_justification = justification; return *this; }
    // The length is the text's (at most 255).
    InputString& Text(std::string text) { m_text = std::move(text); return *this; }
    InputString& Enabled(std::uint8_t enabled) { m_enabled = enabled; return *this; }
    operator Bytes() const;

private:
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint8_t m_background = 0;
    std::uint16_t m_font = 0xFFFF;
    std::uint16_t m_inputAttributes = 0xFFFF;
    std::uint8_t m_options = 0;
    std::uint16_t m_variable = 0xFFFF;
    std::uint8_t m_justification = 0;
    std::string m_text;
    std::uint8_t m_enabled = 1;
};

// Always seven bytes: id 5 with value 258 gives 05 00 15 02 01 00 00.
Bytes NumberVariable(std::uint16_t id, std::uint32_t value);
// The length is the text's.
Bytes StringVariable(std::uint16_t id, const std::string& text);
// The value is the id of the object pointed to; 0xFFFF points to nothing.
Bytes ObjectPointer(std::uint16_t id, std::uint16_t value);
// The byte count is the commands' size.
Bytes Macro(std::uint16_t id, const Bytes& commands);

// Type 4, an ordered list of keys by id. The keys have no positions, because the terminal lays
// them out itself.
class SoftKeyMask : public MacroRecord<SoftKeyMask> {
public:
    explicit SoftKeyMask(std::uint16_t id) : MacroRecord(id) {}
    SoftKeyMask& Background(std::uint8_t colour) { m_background = colour; return *this; }
    SoftKeyMask& Keys(std::vector<std::uint16_t> ids) { m_keys = std::move(ids); return *this; }
    operator Bytes() const;

private:
    std::uint8_t m_background = 0;
    std::vector<std::uint16_t> m_keys;
};

// Type 5, one soft key. Its children draw the label.
class Key : public ParentRecord<Key> {
public:
    explicit Key(std::uint16_t id) : ParentRecord(id) {}
    Key& Background(std::uint8_t colour) { m_background = colour; return *this; }
    Key& KeyCode(std::uint8_t code) { m_keyCode = code; return *this; }
    operator Bytes() const;

private:
    std::uint8_t m_background = 0;
    // The code reported on activation. Keys that share a code differ in the message just by their
    // object ids.
    std::uint8_t m_keyCode = 1;
};

// Type 6, a key placed within a mask, so it has a size and border of its own.
class Button : public ParentRecord<Button> {
public:
    explicit Button(std::uint16_t id) : ParentRecord(id) {}
    Button& Size(std::uint16_t width, std::uint16_t height)
    {
        m_width = width;
        m_height = height;
        return *this;
    }
    Button& Background(std::uint8_t colour) { m_background = colour; return *this; }
    Button& Border(std::uint8_t colour) { m_border = colour; return *this; }
    Button& KeyCode(std::uint8_t code) { m_keyCode = code; return *this; }
    Button& Options(std::uint8_t options) { m_options = options; return *this; }
    operator Bytes() const;

private:
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint8_t m_background = 0;
    std::uint8_t m_border = 0;
    std::uint8_t m_keyCode = 1;
    std::uint8_t m_options = 0;
};

// Type 10, a choice among objects given by id. The value is the index of the chosen item, counted
// from 0.
class InputList : public MacroRecord<InputList> {
public:
    explicit InputList(std::uint16_t id) : MacroRecord(id) {}
    InputList& Size(std::uint16_t width, std::uint16_t height)
    {
        m_width = width;
        m_height = height;
        return *this;
    }
    InputList& Variable(std::uint16_t id) { m_variable = id; return *this; }
    InputList& Value(std::uint8_t value) { m_value = value; return *this; }
    InputList& Options(std::uint8_t options) { m_options = options; return *this; }
    InputList& Items(std::vector<std::uint16_t> ids) { m_items = std::move(ids); return *this; }
    operator Bytes() const;

private:
    std::uint16_t m_width = 0;
    std::uint16_t m_height = 0;
    std::uint16_t m_variable = 0xFFFF;
    // 255 means that no item is chosen, so an index must stay below it.
    std::uint8_t m_value = 255;
    // Bit 0 enables the list, so Options(0) disables it.
    std::uint8_t m_options = 1;
    std::vector<std::uint16_t> m_items;
};

// Any record: id, type, then the body as given.
Bytes Raw(std::uint16_t id, std::uint8_t type, const Bytes& body);

// The records one after another, as a pool file or one transfer holds them.
Bytes Join(const std::vector<Bytes>& records);
// A small pool as an implement sends it: working set 0 (and more working
// sets 1, 2 ... when asked) showing data mask 1000; data masks 1000 and 1001
// with soft key mask 3000 and its key 3001; output string 999 (font
// attributes 998) in the working set, both masks and the key. More children
// for mask 1000 may be given; their records are the caller's.
std::vector<Bytes> ImplementPool(const std::vector<Child>& moreInFirstMask = {}, int workingSets = 1);
// Object Pool Transfer messages (function code 0x11, then the data): the
// data is cut after each of the given lengths; what is left forms the last.
std::vector<Bytes> TransferMessages(const Bytes& data, const std::vector<std::size_t>& lengths = {});
// One transfer message per record.
std::vector<Bytes> TransferPerRecord(const std::vector<Bytes>& records);

} // namespace vtpoolwriter
