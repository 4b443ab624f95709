/*
 * Turns the fields gathered by the record classes into ISO 11783-6 object bytes. A conversion
 * operator starts a Record with the object's id and type code, appends the fields in wire order
 * with each list's count ahead of the list, and moves the finished buffer out. Smaller objects are
 * plain functions over the same Record. Field order is the whole format here, since nothing in the
 * bytes names a field, and references between ids are not checked. On top of single records come a
 * ready-made small pool and two ways to wrap bytes into transfer messages.
 */
#include "VTPoolWriter/VTPoolWriter.hpp"

#include <algorithm>
#include <cstring>

namespace vtpoolwriter {
namespace {

constexpr std::uint8_t kTransferFunction = 0x11;

// Grows one object's bytes from front to back. The constructor writes the header that starts an
// object, so id 1000 with type 1 begins E8 03 01.
class Record {
public:
    Record(std::uint16_t id, std::uint8_t type)
    {
        U16(id);
        U8(type);
    }
    Record& U8(std::uint8_t value)
    {
        m_bytes.push_back(value);
        return *this;
    }
    Record& U16(std::uint16_t value)
    {
        m_bytes.push_back(static_cast<std::uint8_t>(value));
        m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        return *this;
    }
    Record& U32(std::uint32_t value)
    {
        // Low half first, so 0x12345678 goes out as 78 56 34 12.
        return U16(static_cast<std::uint16_t>(value)).U16(static_cast<std::uint16_t>(value >> 16));
    }
    Record& Children(const std::vector<Child>& children)
    {
        // The casts keep the two's complement bits, so x = -1 becomes FF FF. No count is written
        // here: the caller has to put it in its own place beforehand.
        for (const Child& child : children)
            U16(child.id).U16(static_cast<std::uint16_t>(child.x)).U16(static_cast<std::uint16_t>(child.y));
        return *this;
    }
    Record& Macros(const std::vector<MacroRef>& macros)
    {
        for (const MacroRef& macro : macros)
            U8(macro.event).U8(macro.macro);
        return *this;
    }
    // Moves the buffer out, so this has to be the last call on a record.
    Bytes Take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
};

// Counts take one byte on the wire, so a list may hold at most 255 entries.
std::uint8_t Count(std::size_t n) { return static_cast<std::uint8_t>(n); }

} // namespace

WorkingSet::operator Bytes() const
{
    Record record(m_id, 0);
    record.U8(m_background).U8(m_selectable).U16(m_activeMask);
    record.U8(Count(m_children.size())).U8(Count(m_macros.size())).U8(Count(m_languages.size()));
    record.Children(m_children).Macros(m_macros);
    // The codes come after the macros, although their count stands beside the other two. A code
    // fills exactly two bytes whatever its length: "eng" is cut to "en", and "e" is padded with a
    // space.
    for (const std::string& code : m_languages)
        record.U8(static_cast<std::uint8_t>(code.size() > 0 ? code[0] : ' '))
            .U8(static_cast<std::uint8_t>(code.size() > 1 ? code[1] : ' '));
    return record.Take();
}

DataMask::operator Bytes() const
{
    Record record(m_id, 1);
    record.U8(m_background).U16(m_softKeyMask).U8(Count(m_children.size())).U8(Count(m_macros.size()));
    return record.Children(m_children).Macros(m_macros).Take();
}

AlarmMask::operator Bytes() const
{
    Record record(m_id, 2);
    // Priority and signal stand between the soft key mask and the counts; the rest of the layout
    // is that of a data mask.
    record.U8(m_background).U16(m_softKeyMask).U8(m_priority).U8(m_signal);
    record.U8(Count(m_children.size())).U8(Count(m_macros.size()));
    return record.Children(m_children).Macros(m_macros).Take();
}

Container::operator Bytes() const
{
    Record record(m_id, 3);
    record.U16(m_width).U16(m_height).U8(m_hidden).U8(Count(m_children.size())).U8(Count(m_macros.size()));
    return record.Children(m_children).Macros(m_macros).Take();
}

FontAttributes::operator Bytes() const
{
    Record record(m_id, 23);
    record.U8(m_colour).U8(m_size).U8(m_type).U8(m_style).U8(Count(m_macros.size()));
    return record.Macros(m_macros).Take();
}

LineAttributes::operator Bytes() const
{
    Record record(m_id, 24);
    record.U8(m_colour).U8(m_width).U16(m_art).U8(Count(m_macros.size()));
    return record.Macros(m_macros).Take();
}

FillAttributes::operator Bytes() const
{
    Record record(m_id, 25);
    // Type comes before colour here, while font and line attributes start with the colour.
    record.U8(m_type).U8(m_colour).U16(m_pattern).U8(Count(m_macros.size()));
    return record.Macros(m_macros).Take();
}

InputAttributes::operator Bytes() const
{
    Record record(m_id, 26);
    // The length byte tells a reader where the characters stop and the macro count begins; there
    // is no terminator.
    record.U8(m_validation).U8(Count(m_characters.size()));
    for (char c : m_characters)
        record.U8(static_cast<std::uint8_t>(c));
    record.U8(Count(m_macros.size()));
    return record.Macros(m_macros).Take();
}

OutputNumber::operator Bytes() const
{
    std::uint32_t scale = 0;
    // Copies the float's bit pattern instead of converting its value: 1.0f gives 0x3F800000, sent
    // as 00 00 80 3F. A cast would send the integer 1.
    std::memcpy(&scale, &m_scale, sizeof scale);
    // The conversion wraps modulo 2^32, which keeps the two's complement bits: -1 becomes
    // 0xFFFFFFFF.
    const auto offset = static_cast<std::uint32_t>(m_offset);
    Record record(m_id, 12);
    record.U16(m_width).U16(m_height).U8(m_background).U16(m_font).U8(m_options).U16(m_variable);
    record.U16(static_cast<std::uint16_t>(m_value)).U16(static_cast<std::uint16_t>(m_value >> 16));
    record.U16(static_cast<std::uint16_t>(offset)).U16(static_cast<std::uint16_t>(offset >> 16));
    record.U16(static_cast<std::uint16_t>(scale)).U16(static_cast<std::uint16_t>(scale >> 16));
    record.U8(m_decimals).U8(m_format).U8(m_justification).U8(Count(m_macros.size()));
    return record.Macros(m_macros).Take();
}

InputNumber::operator Bytes() const
{
    std::uint32_t scale = 0;
    std::memcpy(&scale, &m_scale, sizeof scale);
    const auto offset = static_cast<std::uint32_t>(m_offset);
    Record record(m_id, 9);
    record.U16(m_width).U16(m_height).U8(m_background).U16(m_font).U8(m_options).U16(m_variable);
    // The limits stand between value and offset, so this block is eight bytes longer than in an
    // output number.
    record.U32(m_value).U32(m_minimum).U32(m_maximum).U32(offset).U32(scale);
    record.U8(m_decimals).U8(m_format).U8(m_justification).U8(m_options2).U8(Count(m_macros.size()));
    return record.Macros(m_macros).Take();
}

InputBoolean::operator Bytes() const
{
    Record record(m_id, 7);
    // Width is the one dimension in this record; there is no height field.
    record.U8(m_background).U16(m_width).U16(m_foreground).U16(m_variable).U8(m_value).U8(m_enabled);
    return record.U8(Count(m_macros.size())).Macros(m_macros).Take();
}

OutputString::operator Bytes() const
{
    Record record(m_id, 11);
    record.U16(m_width).U16(m_height).U8(m_background).U16(m_font).U8(m_options).U16(m_variable);
    // The text length takes two bytes here but one in an input string.
    record.U8(m_justification).U16(static_cast<std::uint16_t>(m_text.size()));
    for (char c : m_text)
        record.U8(static_cast<std::uint8_t>(c));
    return record.U8(Count(m_macros.size())).Macros(m_macros).Take();
}

InputString::operator Bytes() const
{
    Record record(m_id, 8);
    // The input attributes id stands between font and options, a place that an output string does
    // not have.
    record.U16(m_width).U16(m_height).U8(m_background).U16(m_font).U16(m_inputAttributes).U8(m_options);
    record.U16(m_variable).U8(m_justification).U8(static_cast<std::uint8_t>(m_text.size()));
    for (char c : m_text)
        record.U8(static_cast<std::uint8_t>(c));
    // The enabled byte follows the text, so its position depends on the text length.
    return record.U8(m_enabled).U8(Count(m_macros.size())).Macros(m_macros).Take();
}

Bytes NumberVariable(std::uint16_t id, std::uint32_t value)
{
    return Record(id, 21).U16(static_cast<std::uint16_t>(value)).U16(static_cast<std::uint16_t>(value >> 16)).Take();
}

Bytes StringVariable(std::uint16_t id, const std::string& text)
{
    Bytes bytes = Record(id, 22).U16(static_cast<std::uint16_t>(text.size())).Take();
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

Bytes ObjectPointer(std::uint16_t id, std::uint16_t value) { return Record(id, 27).U16(value).Take(); }

Bytes Macro(std::uint16_t id, const Bytes& commands)
{
    Bytes bytes = Record(id, 28).U16(static_cast<std::uint16_t>(commands.size())).Take();
    bytes.insert(bytes.end(), commands.begin(), commands.end());
    return bytes;
}

SoftKeyMask::operator Bytes() const
{
    Record record(m_id, 4);
    // Both counts come before the keys. The keys are bare two-byte ids without positions, so
    // Children cannot write them.
    record.U8(m_background).U8(Count(m_keys.size())).U8(Count(m_macros.size()));
    for (std::uint16_t key : m_keys)
        record.U16(key);
    return record.Macros(m_macros).Take();
}

Key::operator Bytes() const
{
    Record record(m_id, 5);
    record.U8(m_background).U8(m_keyCode).U8(Count(m_children.size())).U8(Count(m_macros.size()));
    return record.Children(m_children).Macros(m_macros).Take();
}

Button::operator Bytes() const
{
    Record record(m_id, 6);
    record.U16(m_width).U16(m_height).U8(m_background).U8(m_border).U8(m_keyCode).U8(m_options);
    record.U8(Count(m_children.size())).U8(Count(m_macros.size()));
    return record.Children(m_children).Macros(m_macros).Take();
}

InputList::operator Bytes() const
{
    Record record(m_id, 10);
    record.U16(m_width).U16(m_height).U16(m_variable).U8(m_value).U8(Count(m_items.size())).U8(m_options);
    // The macro count precedes the items although the macros follow them; swapping the two would
    // make a reader take item bytes for the count.
    record.U8(Count(m_macros.size()));
    for (std::uint16_t item : m_items)
        record.U16(item);
    return record.Macros(m_macros).Take();
}

Bytes Raw(std::uint16_t id, std::uint8_t type, const Bytes& body)
{
    // The body is appended unchecked, so it must already hold its own counts and lists in wire
    // order.
    Bytes bytes = Record(id, type).Take();
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

Bytes Join(const std::vector<Bytes>& records)
{
    Bytes joined;
    for (const Bytes& record : records)
        joined.insert(joined.end(), record.begin(), record.end());
    return joined;
}

// Returns the records separately, so that a caller can drop, change or add some before passing
// them to Join or TransferPerRecord. Extra children go to mask 1000 alone.
std::vector<Bytes> ImplementPool(const std::vector<Child>& moreInFirstMask, int workingSets)
{
    constexpr std::uint16_t kText = 999;
    constexpr std::uint16_t kFont = 998;
    constexpr std::uint16_t kSoftKeys = 3000;
    constexpr std::uint16_t kKey = 3001;
    std::vector<Child> first = {{kText, 10, 10}};
    first.insert(first.end(), moreInFirstMask.begin(), moreInFirstMask.end());
    std::vector<Bytes> records;
    // Working set ids count up from 0, so the number asked for must not reach the fixed ids from
    // 998 on. With 0 the pool has no working set.
    for (int i = 0; i < workingSets; ++i)
        records.push_back(WorkingSet(static_cast<std::uint16_t>(i)).ActiveMask(1000).Children({{kText, 0, 0}}));
    records.push_back(DataMask(1000).SoftKeyMask(kSoftKeys).Children(first));
    records.push_back(DataMask(1001).SoftKeyMask(kSoftKeys).Children({{kText, 10, 10}}));
    records.push_back(SoftKeyMask(kSoftKeys).Keys({kKey}));
    records.push_back(Key(kKey).KeyCode(1).Children({{kText, 0, 0}}));
    records.push_back(OutputString(kText).Size(60, 20).Font(kFont).Text("Ready"));
    records.push_back(FontAttributes(kFont));
    return records;
}

// Ten bytes with lengths {4, 3} give messages carrying 4, 3 and 3 data bytes, each behind its own
// function code.
std::vector<Bytes> TransferMessages(const Bytes& data, const std::vector<std::size_t>& lengths)
{
    std::vector<Bytes> messages;
    std::size_t at = 0;
    auto take = [&](std::size_t n) {
        Bytes message{kTransferFunction};
        message.insert(message.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + n));
        messages.push_back(std::move(message));
        at += n;
    };
    // Clipping to what is left keeps the position within the data, so the subtraction cannot wrap.
    // A length given after the data has run out yields a message with just the function code.
    for (std::size_t length : lengths)
        take(std::min(length, data.size() - at));
    // Sends the remainder. Empty data without lengths still gives one message, holding the
    // function code alone.
    if (at < data.size() || messages.empty())
        take(data.size() - at);
    return messages;
}

// An empty list gives no messages at all, unlike TransferMessages with empty data.
std::vector<Bytes> TransferPerRecord(const std::vector<Bytes>& records)
{
    std::vector<Bytes> messages;
    for (const Bytes& record : records) {
        Bytes message{kTransferFunction};
        message.insert(message.end(), record.begin(), record.end());
        messages.push_back(std::move(message));
    }
    return messages;
}

} // namespace vtpoolwriter
