/*
 * Writes an input list's record to the object pool, sends changes to it and hands the terminal's
 * messages to virtual hooks through kRows. Attribute changes are matched to their responses by
 * number, while a new value has a command of its own and relies on the last-sent value kept in the
 * object. A choice made by the operator arrives as a separate message and ends in OnValueChanged.
 */
#include "VIObjects/VIInputList.hpp"

#include "VIAPI/VIAPI.hpp"
#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"

namespace {

using Self = VIInputList;
// The numbers must stay equal to those given to SendAttribute below. Message 0x05 is the
// operator's own change, and 0xA8 is the answer to ChangeValue. The operator's value is read as
// four bytes from offset 4 and cut to the low byte, as an index in a list fits in one: 2 stays 2,
// while 258 (0x102) would also become 2.
const VIMessageRow<Self> kRows[] = {
    virows::Attribute<Self, &Self::OnChangeWidthResponse>(1),
    virows::Attribute<Self, &Self::OnChangeHeightResponse>(2),
    virows::Attribute<Self, &Self::OnChangeVariableReferenceResponse>(3),
    virows::Sent<Self, &Self::OnChangeValueResponse, 3>(0xA8),
    {0x05, kVIAnyAttribute,
     [](Self& s, const VTMessage& m) { return s.OnValueChanged(static_cast<std::uint8_t>(m.GetULONG(4))); }},
    virows::Size<Self, &Self::OnChangeSizeResponse>(),
    VI_INPUT_ROWS(Self),
};

} // namespace

VIInputList::VIInputList(VIObjectPool* pool, std::uint16_t id, std::uint16_t width, std::uint16_t height,
                         std::uint16_t variableReference, std::uint8_t value, std::uint8_t enabled,
                         const VIChildList& items, const std::vector<VIMacroRef>& macros)
    : VIInputObject(pool, id)
{
    // The arguments are captured by reference, so the lambda is valid only until the constructor
    // returns.
    virecord::Append(pool, GetObjectId(), [&] {
        return vtpoolwriter::Bytes(vtpoolwriter::InputList(GetObjectId())
                                       .Size(width, height)
                                       .Variable(variableReference)
                                       .Value(value)
                                       .Options(enabled)
                                       .Items(virecord::Items(items, GetObjectId()))
                                       .Macros(virecord::Macros(macros, GetObjectId())));
    });
}

// Leaves the pool unchanged, so the list's definition has to come from elsewhere.
VIInputList::VIInputList(VIObjectPool* pool, std::uint16_t id) : VIInputObject(pool, id) {}

std::uint32_t VIInputList::HandleMessage(VTMessage* message) { return VIDispatch(*this, message, kRows); }

std::uint32_t VIInputList::ChangeHeight(std::uint16_t height) { return SendAttribute(2, height); }

std::uint32_t VIInputList::ChangeValue(std::uint32_t index)
{
    // Stored before the command is sent, so that a quick response already finds the new index.
    // With the two lines swapped, the response hook could be given the index of an earlier change.
    SetLastSent(index);
    return VIAPI_ChangeNumericValue(GetObjectId(), index, Context());
}

// Replaces the object shown at one position and leaves the chosen index alone. It does not store a
// last-sent value, unlike ChangeValue.
std::uint32_t VIInputList::ChangeListItem(std::uint8_t index, std::uint16_t objectId)
{
    return VIAPI_ChangeListItem(GetObjectId(), index, objectId, Context());
}

std::uint32_t VIInputList::ChangeSize(std::uint16_t width, std::uint16_t height) { return SendSize(width, height); }
std::uint32_t VIInputList::ChangeVariableReference(std::uint16_t variableId) { return SendAttribute(3, variableId); }
std::uint32_t VIInputList::ChangeWidth(std::uint16_t width) { return SendAttribute(1, width); }
std::uint32_t VIInputList::OnChangeHeightResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIInputList::OnChangeValueResponse(std::uint32_t, std::uint8_t) { return 0; }
std::uint32_t VIInputList::OnValueChanged(std::uint8_t) { return 0; }
std::uint32_t VIInputList::OnChangeSizeResponse(std::uint16_t, std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIInputList::OnChangeVariableReferenceResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIInputList::OnChangeWidthResponse(std::uint16_t, std::uint8_t) { return 0; }
