/*
 * Turns attribute texts of a setup-file element into typed values and finds the entity or
 * operation an element belongs to. Readers fetch their text through BDC_AttributeText, where a
 * missing element and a missing attribute both give null, then pass it to a parser. Failures come
 * back as a bool, a status or a null pointer, and nothing here abandons the load. The lookups at
 * the end climb the parent chain, read an ERID there and ask the setup root, so they only find
 * entities registered before the call.
 */
#include "BDC/BDC_XMLLoaderUtility.hpp"

#include <algorithm>
#include <cctype>
#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"
#include "BDC/BDC_NamedStateType.hpp"
#include "BDC/BDC_Operation.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_TaskBase.hpp"
#include "BDC/BDC_Types.hpp"
#include "BDC/BDC_UUID.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

namespace {

bool Digits(const char* text, std::size_t from, std::size_t count)
{
    // The terminator is not a digit, so a text that ends early gives false before anything past it
    // is read. The cast is needed because isdigit is undefined for negative char values.
    for (std::size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

int Number(const char* text, std::size_t from, std::size_t count)
{
    // Expects a range that Digits has accepted; other characters would be added in as if they were
    // digits. The callers pass at most four digits, which cannot overflow an int.
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

double ReadDouble(const char* text)
{
    // The program computes with round-toward-zero; a decimal text must read
    // back as the number it was written from.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double value = std::strtod(text, nullptr);
    // The rounding mode belongs to the whole thread, so it has to be put back before returning.
    std::fesetround(mode);
    return value;
}

}  // namespace

const char* BDC_AttributeText(const XMLPatternNode* element, const char* name)
{
    // Accepting null here lets callers pass on a parent that may not exist, as ReadParentERID does
    // for the topmost element.
    if (element == nullptr)
        return nullptr;
    const XMLPatternAttribute* attribute = element->FindAttribute(name);
    return attribute != nullptr ? attribute->GetValue() : nullptr;
}

BDC_ERIDText BDC_ReadERIDAttribute(const XMLPatternNode* element, const char* name, BDC_ERID& erid)
{
    const char* text = BDC_AttributeText(element, name);
    if (text == nullptr) {
        // Absent overwrites the caller's ERID with the undefined one, while Malformed below leaves
        // it as it was.
        erid = BDC_ERID();
        return BDC_ERIDText::Absent;
    }
    BDC_UUID uuid;
    if (!uuid.Parse(text))
        return BDC_ERIDText::Malformed;
    erid = uuid.GetERID();
    return BDC_ERIDText::Read;
}

BDC_ERIDText ReadERID(const XMLPatternNode* element, BDC_ERID& erid)
{
    return BDC_ReadERIDAttribute(element, "erid", erid);
}

BDC_ERIDText ReadParentERID(const XMLPatternNode* element, BDC_ERID& erid)
{
    return BDC_ReadERIDAttribute(element != nullptr ? element->GetParent() : nullptr, "erid", erid);
}

bool ReadERIDRef(const XMLPatternNode* element, BDC_ERID& erid)
{
    // Read into a local first: an absent attribute resets its target, and the caller's ERID must
    // change only on success.
    BDC_ERID read;
    if (BDC_ReadERIDAttribute(element, "eridRef", read) != BDC_ERIDText::Read)
        return false;
    erid = read;
    return true;
}

BDC_ERIDText ReadIdentity(const XMLPatternNode* element, BDC_ERID& erid, std::string& name)
{
    // A missing name is not reported: the string keeps what the caller had in it, and the result
    // speaks for the ERID alone.
    ReadStringAttribute(element, "name", name);
    return ReadERID(element, erid);
}

namespace {

// Entities and crops keep their version alike.
template <class Versioned>
bool ReadVersionInto(const XMLPatternNode* element, Versioned& entity)
{
    // Only a malformed sourceNode makes the result false. An unreadable lastModified just leaves
    // the entity's own time in place, and an absent sourceNode sets nothing.
    bool readable = true;
    if (const char* text = BDC_AttributeText(element, "lastModified")) {
        DateTime time = entity.GetLastModified();
        if (ParseTimeStamp(text, time))
            entity.SetLastModified(time);
    }
    BDC_ERID node;
    const BDC_ERIDText nodeText = BDC_ReadERIDAttribute(element, "sourceNode", node);
    if (nodeText == BDC_ERIDText::Read)
        entity.SetSourceNode(node);
    else if (nodeText == BDC_ERIDText::Malformed)
        readable = false;
    return readable;
}

}  // namespace

bool ReadVersion(const XMLPatternNode* element, BDC_EntityVersion& entity) { return ReadVersionInto(element, entity); }

bool ReadVersion(const XMLPatternNode* element, BDC_NamedStateType& item) { return ReadVersionInto(element, item); }

bool ReadState(const XMLPatternNode* element, BDC_EntityReplicationNamedStateType& entity)
{
    // The result covers the version alone; "active" is still applied when the version was
    // unreadable.
    const bool readable = ReadVersion(element, entity);
    if (const char* text = BDC_AttributeText(element, "active"))
        entity.SetActive(ParseBoolean(text));
    return readable;
}

namespace {

// Blanks, a sign, digits up to the first other character, clamped to
// [-2^31, upper].
std::int64_t ParseClamped(const char* text, std::int64_t upper)
{
    if (text == nullptr)
        return 0;
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    std::int64_t value = 0;
    // The magnitude may reach 2^31 even when upper is 2^31 - 1, otherwise "-2147483648" would lose
    // its last unit. The sign is applied afterwards: 2147483648 gives -2147483648 with a minus and
    // 2147483647 without.
    const std::int64_t limit = std::max<std::int64_t>(upper, std::int64_t(1) << 31);
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        value = value * 10 + (*text++ - '0');
        // Clamping after each digit keeps the next multiplication far inside 64 bits, however long
        // the text. Once at the limit, the value stays there.
        if (value > limit)
            value = limit;
    }
    if (negative)
        return -std::min<std::int64_t>(value, std::int64_t(1) << 31);
    return std::min(value, upper);
}

}  // namespace

std::int32_t BDC_ParseDecimal(const char* text)
{
    return static_cast<std::int32_t>(ParseClamped(text, std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t BDC_ParseDecimalId(const char* text)
{
    // "4294967296" clamps to 4294967295. Negative values stop at -2^31 before the cast, so
    // "-3000000000" becomes 0x80000000.
    return static_cast<std::uint32_t>(ParseClamped(text, std::numeric_limits<std::uint32_t>::max()));
}

bool ReadIdAttribute(const XMLPatternNode* element, const char* name, std::uint32_t& id)
{
    const char* text = BDC_AttributeText(element, name);
    if (text == nullptr)
        return false;
    id = BDC_ParseDecimalId(text);
    return true;
}

bool ReadIntAttribute(const XMLPatternNode* element, const char* name, std::int32_t& value)
{
    // False means absent only, and the value then keeps the caller's default. A text without
    // digits counts as present and stores 0.
    const char* text = BDC_AttributeText(element, name);
    if (text == nullptr)
        return false;
    value = BDC_ParseDecimal(text);
    return true;
}

bool ReadStringAttribute(const XMLPatternNode* element, const char* name, std::string& text)
{
    const char* value = BDC_AttributeText(element, name);
    if (value == nullptr)
        return false;
    text = value;
    return true;
}

bool ParseBoolean(const char* text)
{
    // strchr also matches the terminator of its search string, so an empty text would pass as true
    // without the last test.
    return text != nullptr && std::strchr("1TtYy", text[0]) != nullptr && text[0] != '\0';
}

bool ParseTimeStamp(const char* text, DateTime& time)
{
    // The shortest accepted form is 19 characters, as in "2004-05-06T07:08:09". The length is
    // tested first so that the fixed positions after it lie inside the text.
    if (text == nullptr || std::strlen(text) < 19 || !Digits(text, 0, 4) || !Digits(text, 5, 2) ||
        !Digits(text, 8, 2) || !Digits(text, 11, 2) || !Digits(text, 14, 2) || !Digits(text, 17, 2))
        return false;
    // Work on a copy, so the caller's time changes only once the whole text has been read.
    DateTime read = time;
    read.SetDate(Number(text, 0, 4), Number(text, 5, 2), Number(text, 8, 2));
    read.SetTime(Number(text, 11, 2), Number(text, 14, 2), float(Number(text, 17, 2)));
    // Every stamp this system writes is UTC ("Z"); an offset is taken away
    // by the usual rule so that the stored value is UTC as well.
    const char* zone = std::strpbrk(text + 19, "+-");
    // The search starts behind the seconds, so the hyphens of the date are not taken for an
    // offset, and a fraction is passed over without being stored. "12:00:00+02:00" gives an offset
    // of 7200 seconds, which is subtracted to store 10:00:00. A zone that does not fit the pattern
    // leaves the time as written.
    if (zone != nullptr && std::strlen(zone) >= 6 && Digits(zone, 1, 2) && zone[3] == ':' && Digits(zone, 4, 2)) {
        const std::int32_t offset = (Number(zone, 1, 2) * 60 + Number(zone, 4, 2)) * 60;
        read.AddSeconds(zone[0] == '+' ? -offset : offset);
    }
    time = read;
    return true;
}

std::uint32_t ReadVariableNumber(const XMLPatternNode* element, VariableNumber& number)
{
    const char* representation = BDC_AttributeText(element, "variableRepresentation");
    if (representation == nullptr)
        return SC_FAIL;
    const char* valueText = BDC_AttributeText(element, "value");
    const double value = valueText != nullptr ? ReadDouble(valueText) : 0.0;
    const char* unitText = BDC_AttributeText(element, "sourceUOM");
    const std::string unit = unitText != nullptr ? unitText : "";
    // The representation is either a number or a textual id. Text that does not start with a
    // number parses as 0, and so does "0" itself; both take the BaseNumber path below, which
    // passes the original text on.
    const std::int32_t tag = BDC_ParseDecimal(representation);
    if (tag != 0)
        return number.SetValueWithUnitIds(static_cast<std::uint32_t>(tag), unit, value, unit);
    BaseNumber base;
    const StatusCode status = base.SetValueWithUnitId(value, unit);
    if (status != SC_SUCCESS)
        return status;
    return number.SetBaseNumberWithRepresentationId(representation, &base);
}

std::uint32_t ReadDefinedTypeValue(const XMLPatternNode* element, DefinedTypeValue& value)
{
    const char* member = BDC_AttributeText(element, "value");
    const char* representation = BDC_AttributeText(element, "definedTypeRepresentation");
    const StatusCode status =
        value.SetValueByName(representation != nullptr ? representation : "", member != nullptr ? member : "");
    if (status != SC_SUCCESS)
        return status;
    // A successful status alone is not enough: the value must also have a member selected, or the
    // caller gets SC_FAIL.
    return value.GetEnumerationMember() != nullptr ? std::uint32_t(SC_SUCCESS) : std::uint32_t(SC_FAIL);
}

BDC_EntityReplicationType* FindParentEntity(const XMLPatternNode* element, BDC_SetupRoot* root)
{
    BDC_ERID erid;
    if (root == nullptr || ReadParentERID(element, erid) != BDC_ERIDText::Read)
        return nullptr;
    return root->FindEntity(erid);
}

BDC_Operation* FindOperationOfProductInfo(const XMLPatternNode* element, BDC_SetupRoot* root)
{
    const XMLPatternNode* operationElement = nullptr;
    if (element == nullptr || root == nullptr || GetAncestor(element, 2, operationElement) != BDC_SUCCESS)
        return nullptr;
    std::int32_t id = 0;
    BDC_ERID erid;
    if (!ReadIntAttribute(operationElement, "id", id) || operationElement->GetParent() == nullptr ||
        ReadERID(operationElement->GetParent(), erid) != BDC_ERIDText::Read)
        return nullptr;
    // The cast gives null both when no entity has this ERID and when the entity is not a task, so
    // one test covers both.
    auto* task = dynamic_cast<BDC_TaskBase*>(root->FindEntity(erid));
    return task != nullptr ? task->FindOperation(id) : nullptr;
}

std::uint32_t GetAncestor(const XMLPatternNode* element, int n, const XMLPatternNode*& ancestor)
{
    // With n = 0 the element itself is the answer. When the chain ends early, or the element is
    // null, the output is left untouched.
    const XMLPatternNode* node = element;
    for (int i = 0; i < n && node != nullptr; ++i)
        node = node->GetParent();
    if (node == nullptr)
        return BDC_NO_DATA_FOUND;
    ancestor = node;
    return BDC_SUCCESS;
}
