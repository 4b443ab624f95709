#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ISOTaskData/BaseDataElement.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "ISOTaskData/ImportErrorList.hpp"
#include "ISOTaskData/TaskDataAttributeFormats.hpp"
#include "ISOTaskData/TaskDataConversions.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "ISOTaskData/TaskDataStatement.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"

// How an element class's XML attributes map to its fields and columns: one
// row per letter, in letter order (which is also column and writing order),
// run by the reading, insert, row reading and writing of the class.
enum class ElementAttributeKind {
    XmlId,  // the element's own id (A): the first base columns
    Text,   // a string checked by length
    IdRef,  // a reference: id value and type code columns
    Integer,  // a decimal number read as far as it goes, never refused
    Hex,      // hexadecimal digits, at most limit of them, written with limit digits
    Scalar,   // a decimal number without a given-flag, always stored; limit is the value that is not written
    Int64,    // a signed decimal number, checked against the range when it has one
    Double,   // a real number, checked against the range when it has one
    Byte,     // an unsigned decimal number, checked against the range when it has one, else cut to 8 bits
    UInt32,   // an unsigned decimal number, checked against the range when it has one; stored as its 32 bits
    UInt16,   // an unsigned decimal number cut to 16 bits, checked against the range when it has one
    DateTime, // any xs:dateTime, kept as local time to the second in six columns of its fields
};

// The limit of a text that a file may give at any length.
inline constexpr std::size_t kUnlimitedLength = static_cast<std::size_t>(-1);

template <typename Element>
struct ElementAttribute {
    const char* letter;
    const char* isoName;  // the ISO 11783-10 name of the attribute
    const char* column;   // an IdRef's two columns add "_ID_VALUE" and "_TYPE"
    ElementAttributeKind kind;
    bool required;
    std::int32_t refType;  // XmlId and IdRef: the type the id must name
    std::size_t limit;     // Text: the longest value; Hex: the most digits
    OptionalValue<std::string> Element::*text = nullptr;
    ElementRef Element::*ref = nullptr;
    OptionalValue<std::int32_t> Element::*integer = nullptr;
    OptionalValue<std::uint64_t> Element::*hex = nullptr;
    std::int32_t Element::*scalar = nullptr;
    OptionalValue<std::int64_t> Element::*int64 = nullptr;
    OptionalValue<double> Element::*real = nullptr;
    OptionalValue<std::uint8_t> Element::*byte = nullptr;
    OptionalValue<std::uint32_t> Element::*uint32 = nullptr;
    OptionalValue<std::uint16_t> Element::*uint16 = nullptr;
    OptionalValue<DateTime> Element::*dateTime = nullptr;
    // Int64, Double, Byte, UInt32 and UInt16: the values a file may give, both ends allowed;
    // no range when minimum is not below maximum.
    double minimum = 0;
    double maximum = 0;
    // The first VersionMajor of ISO 11783-10 that has the attribute: an
    // export under a root of an older version leaves it out, so that the
    // file stays valid for the version it claims.
    std::uint8_t sinceVersion = 0;

    bool HasRange() const { return minimum < maximum; }
};

// The VersionMajor of the root that the export on this thread writes under;
// every attribute is written outside an export.
inline thread_local std::uint8_t tExportVersionMajor = 0xFF;

// Holds the export's root version for the lifetime of the scope.
class TaskDataExportVersionScope {
public:
    explicit TaskDataExportVersionScope(std::uint8_t versionMajor) : m_previous(tExportVersionMajor)
    {
        tExportVersionMajor = versionMajor;
    }
    ~TaskDataExportVersionScope() { tExportVersionMajor = m_previous; }
    TaskDataExportVersionScope(const TaskDataExportVersionScope&) = delete;
    TaskDataExportVersionScope& operator=(const TaskDataExportVersionScope&) = delete;

private:
    std::uint8_t m_previous;
};

template <typename Element>
using ElementAttributeTable = std::span<const ElementAttribute<Element>>;

namespace element_attributes {

inline void Report(std::int32_t type, std::int32_t idValue, const char* letter, const char* what)
{
    const std::string message = std::string(letter) + what;
    AddImportError(IMPORT_ERROR_XML_ATTRIBUTE, type, message.c_str(), idValue);
}

}  // namespace element_attributes

// Steps 3 and 4 of reading an element from its node: the letters, each
// failure reported with the element's type and id value, then every other
// attribute kept as an unknown attribute. The element's type is set first.
template <typename Element>
bool ReadTableAttributes(Element& element, const XMLPatternNode& node, ElementAttributeTable<Element> table,
                         std::int32_t ownType)
{
    using element_attributes::Report;
    bool ok = true;
    element.SetElementTypeAndId(ownType, 0);
    for (const ElementAttribute<Element>& attribute : table) {
        const XMLPatternAttribute* found = node.FindAttribute(attribute.letter);
        const std::int32_t idValue = element.GetElementId().id;
        if (found == nullptr) {
            if (attribute.required) {
                Report(ownType, idValue, attribute.letter, " attribute can't be read from XML file");
                ok = false;
            }
            continue;
        }
        const char* text = found->GetValue();
        switch (attribute.kind) {
        case ElementAttributeKind::XmlId:
        case ElementAttributeKind::IdRef: {
            if (!IsValidXmlId(text, attribute.refType)) {
                Report(ownType, idValue, attribute.letter, " attribute can't be read from XML file");
                ok = false;
                break;
            }
            std::int32_t type = 0;
            std::int32_t value = 0;
            ParseXmlId(text, type, value);
            if (attribute.kind == ElementAttributeKind::XmlId)
                element.SetElementTypeAndId(ownType, value);
            else
                element.*attribute.ref = {type, value};
            break;
        }
        case ElementAttributeKind::Text:
            if (!FitsLength(text, attribute.limit)) {
                Report(ownType, idValue, attribute.letter, " attribute is too long");
                ok = false;
                break;
            }
            element.*attribute.text = {text, true};
            break;
        case ElementAttributeKind::Integer:
            element.*attribute.integer = {ParseLong(text), true};
            break;
        case ElementAttributeKind::Scalar:
            element.*attribute.scalar = ParseLong(text);
            break;
        case ElementAttributeKind::Int64:
        case ElementAttributeKind::Double:
        case ElementAttributeKind::Byte:
        case ElementAttributeKind::UInt32:
        case ElementAttributeKind::UInt16: {
            const bool inRange =
                !attribute.HasRange() ||
                (attribute.kind == ElementAttributeKind::Int64
                     ? IsSignedDecimalInRange(text, static_cast<std::int64_t>(attribute.minimum),
                                              static_cast<std::int64_t>(attribute.maximum))
                 : attribute.kind == ElementAttributeKind::Double
                     ? IsDoubleInRange(text, attribute.minimum, attribute.maximum)
                     : IsUnsignedDecimalInRange(text, static_cast<std::uint64_t>(attribute.minimum),
                                                static_cast<std::uint64_t>(attribute.maximum)));
            // NaN and infinity are no xs:decimal or xs:double a file of
            // this format may carry, and no number the display can use.
            if (!inRange || (attribute.kind == ElementAttributeKind::Double && IsNonFiniteNumber(text))) {
                Report(ownType, idValue, attribute.letter, " attribute invalid / out of range");
                ok = false;
                break;
            }
            if (attribute.kind == ElementAttributeKind::Int64)
                element.*attribute.int64 = {ParseInt64(text), true};
            else if (attribute.kind == ElementAttributeKind::Double)
                element.*attribute.real = {ParseDouble(text), true};
            else if (attribute.kind == ElementAttributeKind::UInt32)
                element.*attribute.uint32 = {ParseULong(text), true};
            else if (attribute.kind == ElementAttributeKind::UInt16)
                element.*attribute.uint16 = {ParseUInt16(text), true};
            else
                element.*attribute.byte = {static_cast<std::uint8_t>(ParseLong(text)), true};
            break;
        }
        case ElementAttributeKind::DateTime: {
            DateTime value;
            if (!ParseXsDateTime(text, value)) {
                Report(ownType, idValue, attribute.letter, " attribute is no correct date time string");
                ok = false;
                break;
            }
            element.*attribute.dateTime = {value, true};
            break;
        }
        case ElementAttributeKind::Hex:
            if (!IsHexString(text, attribute.limit)) {
                Report(ownType, idValue, attribute.letter, " attribute has no valid hex value");
                ok = false;
                break;
            }
            element.*attribute.hex = {ParseHex64Text(text), true};
            break;
        }
    }
    for (std::int32_t i = 0; i < node.GetAttributeCount(); ++i) {
        const XMLPatternAttribute* attribute = node.GetAttribute(i);
        bool known = false;
        for (const ElementAttribute<Element>& row : table)
            known = known || std::string_view(attribute->GetName()) == row.letter;
        if (!known && !element.IsVendorAttributeName(attribute->GetName()))
            element.AddUnknownAttribute({attribute->GetName(), attribute->GetValue()});
    }
    return ok;
}

// The attribute values after the four base columns, in column order; the
// last without a following ", ".
template <typename Element>
void AppendTableValues(const Element& element, TaskDataStatement& statement, ElementAttributeTable<Element> table)
{
    std::size_t remaining = 0;
    for (const ElementAttribute<Element>& attribute : table)
        remaining += attribute.kind == ElementAttributeKind::XmlId ? 0 : 1;
    for (const ElementAttribute<Element>& attribute : table) {
        if (attribute.kind == ElementAttributeKind::XmlId)
            continue;
        const int more = --remaining > 0 ? 1 : 0;
        if (attribute.kind == ElementAttributeKind::DateTime) {
            // Year, month, day, hour, minute and whole seconds.
            const OptionalValue<DateTime>& date = element.*attribute.dateTime;
            const std::int32_t fields[6] = {date.value.GetLocalYear(),   date.value.GetLocalMonth(),
                                            date.value.GetLocalDay(),    date.value.GetLocalHour(),
                                            date.value.GetLocalMinute(), date.value.GetLocalSecond()};
            for (int i = 0; i < 6; ++i) {
                const int fieldMore = i < 5 ? 1 : more;
                if (date.isSet)
                    SQLAppendInt(statement, fields[i], fieldMore);
                else
                    SQLAppendQuoted(statement, TASKDATA_EMPTY_MARKER, fieldMore);
            }
            continue;
        }
        switch (attribute.kind) {
        case ElementAttributeKind::XmlId:
            break;
        case ElementAttributeKind::Text: {
            const OptionalValue<std::string>& text = element.*attribute.text;
            if (text.isSet)
                SQLAppendEscapedText(statement, text.value, more);
            else
                SQLAppendQuoted(statement, TASKDATA_EMPTY_MARKER, more);
            break;
        }
        case ElementAttributeKind::IdRef: {
            const ElementRef& ref = element.*attribute.ref;
            SQLAppendElementRef(statement, ref.type, ref.id, more);
            break;
        }
        case ElementAttributeKind::Integer: {
            const OptionalValue<std::int32_t>& number = element.*attribute.integer;
            if (number.isSet)
                SQLAppendInt(statement, number.value, more);
            else
                SQLAppendQuoted(statement, TASKDATA_EMPTY_MARKER, more);
            break;
        }
        case ElementAttributeKind::Hex: {
            const OptionalValue<std::uint64_t>& number = element.*attribute.hex;
            if (number.isSet)
                SQLAppendHex64(statement, number.value, more);
            else
                SQLAppendQuoted(statement, TASKDATA_EMPTY_MARKER, more);
            break;
        }
        case ElementAttributeKind::Scalar:
            SQLAppendInt(statement, element.*attribute.scalar, more);
            break;
        case ElementAttributeKind::Int64:
            if ((element.*attribute.int64).isSet)
                SQLAppendInt64(statement, (element.*attribute.int64).value, more);
            else
                SQLAppendQuoted(statement, TASKDATA_EMPTY_MARKER, more);
            break;
        case ElementAttributeKind::Double:
            if ((element.*attribute.real).isSet)
                SQLAppendDouble(statement, (element.*attribute.real).value, more);
            else
                SQLAppendQuoted(statement, TASKDATA_EMPTY_MARKER, more);
            break;
        case ElementAttributeKind::Byte:
            if ((element.*attribute.byte).isSet)
                SQLAppendInt(statement, (element.*attribute.byte).value, more);
            else
                SQLAppendQuoted(statement, TASKDATA_EMPTY_MARKER, more);
            break;
        case ElementAttributeKind::UInt16:
            if ((element.*attribute.uint16).isSet)
                SQLAppendInt(statement, (element.*attribute.uint16).value, more);
            else
                SQLAppendQuoted(statement, TASKDATA_EMPTY_MARKER, more);
            break;
        case ElementAttributeKind::DateTime:
            break;
        case ElementAttributeKind::UInt32:
            // Above the signed range the cell holds the negative number of
            // the same 32 bits, which reads back as the same value.
            if ((element.*attribute.uint32).isSet)
                SQLAppendInt(statement, static_cast<std::int32_t>((element.*attribute.uint32).value), more);
            else
                SQLAppendQuoted(statement, TASKDATA_EMPTY_MARKER, more);
            break;
        }
    }
}

// Cells from firstColumn on (after the four base columns unless the table
// has fewer), in the order AppendTableValues wrote them.
template <typename Element>
void ReadTableCells(Element& element, const TaskDataQueryResult& result, std::int32_t row,
                    ElementAttributeTable<Element> table, std::int32_t firstColumn = 4)
{
    std::int32_t column = firstColumn;
    for (const ElementAttribute<Element>& attribute : table) {
        if (attribute.kind == ElementAttributeKind::Text) {
            const char* cell = result.Cell(row, column++);
            OptionalValue<std::string>& text = element.*attribute.text;
            if (cell == nullptr || std::string_view(cell) == TASKDATA_EMPTY_MARKER)
                text = {};
            else
                text = {cell, true};
        } else if (attribute.kind == ElementAttributeKind::IdRef) {
            const std::int32_t idValue = ParseElementIdValue(result.Cell(row, column++));
            const std::int32_t type = ParseElementTypeCode(result.Cell(row, column++));
            element.*attribute.ref = {type, idValue};
        } else if (attribute.kind == ElementAttributeKind::Scalar) {
            element.*attribute.scalar = ParseLong(result.Cell(row, column++));
        } else if (attribute.kind == ElementAttributeKind::DateTime) {
            // Set unless the year holds the marker; a stored field that names
            // no date leaves the default date in place.
            const char* year = result.Cell(row, column);
            OptionalValue<DateTime>& date = element.*attribute.dateTime;
            date = {};
            if (year != nullptr && std::string_view(year) != TASKDATA_EMPTY_MARKER) {
                auto field = [&](int i) { return static_cast<std::uint32_t>(ParseLong(result.Cell(row, column + i))); };
                date.isSet = true;
                date.value.SetLocalDate(field(0) & 0xFFFF, field(1) & 0xFF, field(2) & 0xFF);
                date.value.SetLocalTime(field(3) & 0xFF, field(4) & 0xFF,
                                        static_cast<float>(ParseDouble(result.Cell(row, column + 5))));
            }
            column += 6;
        } else if (attribute.kind != ElementAttributeKind::XmlId) {
            const char* cell = result.Cell(row, column++);
            const bool isSet = cell != nullptr && std::string_view(cell) != TASKDATA_EMPTY_MARKER;
            switch (attribute.kind) {
            case ElementAttributeKind::Integer:
                element.*attribute.integer = {isSet ? ParseLong(cell) : 0, isSet};
                break;
            case ElementAttributeKind::Hex:
                element.*attribute.hex = {isSet ? ParseHex64Text(cell) : 0, isSet};
                break;
            case ElementAttributeKind::Int64:
                element.*attribute.int64 = {isSet ? ParseInt64(cell) : 0, isSet};
                break;
            case ElementAttributeKind::Double:
                element.*attribute.real = {isSet ? ParseDouble(cell) : 0.0, isSet};
                break;
            case ElementAttributeKind::Byte:
                element.*attribute.byte = {static_cast<std::uint8_t>(isSet ? ParseLong(cell) : 0), isSet};
                break;
            case ElementAttributeKind::UInt32:
                element.*attribute.uint32 = {isSet ? ParseULong(cell) : 0u, isSet};
                break;
            case ElementAttributeKind::UInt16:
                element.*attribute.uint16 = {isSet ? ParseUInt16(cell) : std::uint16_t{0}, isSet};
                break;
            default:
                break;
            }
        }
    }
}

// The set attributes in letter order; the names written.
template <typename Element>
std::vector<std::string> WriteTableAttributes(const Element& element, QBXMLWRTRElement& xml,
                                              ElementAttributeTable<Element> table)
{
    std::vector<std::string> written;
    for (const ElementAttribute<Element>& attribute : table) {
        if (attribute.sinceVersion > tExportVersionMajor)
            continue;
        switch (attribute.kind) {
        case ElementAttributeKind::XmlId: {
            const ElementRef id = element.GetElementId();
            WriteXmlIdAttribute(&xml, attribute.letter, id.type, id.id);
            break;
        }
        case ElementAttributeKind::Text: {
            const OptionalValue<std::string>& text = element.*attribute.text;
            if (!text.isSet)
                continue;
            taskdata::WriteStringAttribute(&xml, attribute.letter, text.value);
            break;
        }
        case ElementAttributeKind::IdRef: {
            const ElementRef& ref = element.*attribute.ref;
            if (ref.type == 0 || ref.id == 0)
                continue;
            WriteXmlIdAttribute(&xml, attribute.letter, ref.type, ref.id);
            break;
        }
        case ElementAttributeKind::Integer: {
            const OptionalValue<std::int32_t>& number = element.*attribute.integer;
            if (!number.isSet)
                continue;
            taskdata::WriteIntAttribute(&xml, attribute.letter, number.value);
            break;
        }
        case ElementAttributeKind::Scalar: {
            const std::int32_t number = element.*attribute.scalar;
            if (number == static_cast<std::int32_t>(attribute.limit))
                continue;
            taskdata::WriteIntAttribute(&xml, attribute.letter, number);
            break;
        }
        case ElementAttributeKind::Int64:
            if (!(element.*attribute.int64).isSet)
                continue;
            WriteInt64Attribute(&xml, attribute.letter, (element.*attribute.int64).value);
            break;
        case ElementAttributeKind::Double:
            if (!(element.*attribute.real).isSet)
                continue;
            WriteDoubleAttribute(&xml, attribute.letter, (element.*attribute.real).value);
            break;
        case ElementAttributeKind::Byte:
            if (!(element.*attribute.byte).isSet)
                continue;
            WriteUInt8Attribute(&xml, attribute.letter, (element.*attribute.byte).value);
            break;
        case ElementAttributeKind::UInt16:
            if (!(element.*attribute.uint16).isSet)
                continue;
            taskdata::WriteIntAttribute(&xml, attribute.letter, (element.*attribute.uint16).value);
            break;
        case ElementAttributeKind::DateTime:
            if (!(element.*attribute.dateTime).isSet)
                continue;
            WriteDateTimeAttribute(&xml, attribute.letter, (element.*attribute.dateTime).value);
            break;
        case ElementAttributeKind::UInt32:
            if (!(element.*attribute.uint32).isSet)
                continue;
            xml.AddUIntAttribute(attribute.letter, (element.*attribute.uint32).value);
            break;
        case ElementAttributeKind::Hex: {
            const OptionalValue<std::uint64_t>& number = element.*attribute.hex;
            if (!number.isSet)
                continue;
            WriteHexAttribute(&xml, attribute.letter, number.value, static_cast<int>(attribute.limit));
            break;
        }
        }
        written.emplace_back(attribute.letter);
    }
    return written;
}

// Each set reference must name exactly one row of its kind's table; every
// one that does not is reported.
template <typename Element>
bool CheckTableReferences(const Element& element, ElementAttributeTable<Element> table)
{
    bool ok = true;
    for (const ElementAttribute<Element>& attribute : table) {
        if (attribute.kind != ElementAttributeKind::IdRef)
            continue;
        const ElementRef& ref = element.*attribute.ref;
        if (ref.type == 0)
            continue;
        bool found = false;
        if (const char* target = TaskDataTableName(attribute.refType)) {
            TaskDataStatement query;
            // Only the row count matters: the key column alone spares
            // SQLite turning every cell of the row into text.
            query.Append("SELECT ElementIdValue FROM ").Append(target).Append(" WHERE ElementIdValue = ").AppendInteger(ref.id);
            query.Append(";");
            TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
            TaskDataQueryResult result;
            if (accessor.RunQuery(query, &result) == TASKDATA_DB_OK) {
                found = result.rowCount == 1;
                accessor.FreeResult(result.cells);
            }
        }
        if (!found) {
            const std::string message =
                std::string("Missing or invalid reference within attribute ") + attribute.letter + ", " + attribute.column;
            const ElementRef own = element.GetElementId();
            AddImportError(IMPORT_ERROR_VALIDATION, own.type, message.c_str(), own.id);
            ok = false;
        }
    }
    return ok;
}
