#pragma once

#include <cstdint>

#include "MessageLibrary/VTMessage.hpp"
#include "VIAPI/VIObject.hpp"

// How a VI class hands the terminal's messages to its hooks: a table of
// {function code, attribute, handler}, one row per hook, and the row makers
// for the message shapes the classes share. Byte positions are those of
// ISO 11783-6 (the function code is byte 0).

constexpr std::uint8_t kVIChangeAttribute = 0xAF;
constexpr std::int16_t kVIAnyAttribute = -1;

template <class Self> struct VIMessageRow {
    std::uint8_t code;
    // Change Attribute rows: the attribute id they answer.
    std::int16_t attribute;
    std::uint32_t (*handle)(Self& self, const VTMessage& message);
};

// What happens to a message no row takes.
enum class VIOtherMessages {
    // Change Attribute to OnChangeAttributeResponse, the rest to
    // OnUnhandledMessage.
    Hooked,
    // Everything to OnUnhandledMessage.
    Unhandled,
    // Nothing.
    Ignored,
};

template <class Self, std::size_t N>
std::uint32_t VIDispatch(Self& self, VTMessage* message, const VIMessageRow<Self> (&rows)[N],
                         VIOtherMessages others = VIOtherMessages::Hooked)
{
    if (message == nullptr || !VIObject::HasFields(*message))
        return 0;
    const std::uint8_t code = message->GetCommand();
    const bool attribute = code == kVIChangeAttribute;
    for (const VIMessageRow<Self>& row : rows)
        if (row.code == code && (!attribute || row.attribute == message->GetUCHAR(3)))
            return row.handle(self, *message);
    if (others == VIOtherMessages::Hooked && attribute)
        return self.OnChangeAttributeResponse(message->GetUCHAR(3), message->GetUCHAR(4));
    if (others != VIOtherMessages::Ignored)
        self.OnUnhandledMessage(message);
    return 0;
}

namespace virows {

inline std::uint16_t Low16(std::uint32_t packed) { return static_cast<std::uint16_t>(packed); }
inline std::uint16_t High16(std::uint32_t packed) { return static_cast<std::uint16_t>(packed >> 16); }

// Change Attribute response: the value sent and the error in byte 4.
template <class Self, auto Hook> constexpr VIMessageRow<Self> Attribute(std::uint8_t attributeId)
{
    return {kVIChangeAttribute, attributeId,
            [](Self& s, const VTMessage& m) { return (s.*Hook)(s.GetLastSent(), m.GetUCHAR(4)); }};
}

// A response with the value sent and the error at a fixed byte.
template <class Self, auto Hook, std::uint8_t ErrorAt> constexpr VIMessageRow<Self> Sent(std::uint8_t code)
{
    return {code, kVIAnyAttribute,
            [](Self& s, const VTMessage& m) { return (s.*Hook)(s.GetLastSent(), m.GetUCHAR(ErrorAt)); }};
}

// A response with only its error at a fixed byte.
template <class Self, auto Hook, std::uint8_t ErrorAt> constexpr VIMessageRow<Self> Error(std::uint8_t code)
{
    return {code, kVIAnyAttribute, [](Self& s, const VTMessage& m) { return (s.*Hook)(m.GetUCHAR(ErrorAt)); }};
}

// Hide/Show, Enable/Disable, Select Input Object: the state in byte 3, the
// error in byte 4.
template <class Self, auto Hook> constexpr VIMessageRow<Self> State(std::uint8_t code)
{
    return {code, kVIAnyAttribute,
            [](Self& s, const VTMessage& m) { return (s.*Hook)(m.GetUCHAR(3), m.GetUCHAR(4)); }};
}

// Change Size: width and height sent, the error in byte 3.
template <class Self, auto Hook> constexpr VIMessageRow<Self> Size()
{
    return {0xA6, kVIAnyAttribute, [](Self& s, const VTMessage& m) {
                return (s.*Hook)(Low16(s.GetLastSent()), High16(s.GetLastSent()), m.GetUCHAR(3));
            }};
}

// Change Background Colour, and the Change Attribute of the class's
// background colour attribute.
template <class Self, auto Hook> constexpr VIMessageRow<Self> Background()
{
    return Sent<Self, Hook, 4>(0xA7);
}

// Change Child Location and Change Child Position: the child in bytes 3-4,
// the error in byte 5; the offsets or the position sent.
template <class Self, auto Hook> constexpr VIMessageRow<Self> ChildMove(std::uint8_t code)
{
    return {code, kVIAnyAttribute, [](Self& s, const VTMessage& m) {
                return (s.*Hook)(m.GetUSHRT(3), static_cast<std::int16_t>(Low16(s.GetLastSent())),
                                 static_cast<std::int16_t>(High16(s.GetLastSent())), m.GetUCHAR(5));
            }};
}

} // namespace virows

// The rows of what every input field hears (VIInputObject's hooks).
#define VI_INPUT_ROWS(Self)                                                                                        \
    virows::State<Self, &Self::OnEnableDisableResponse>(0xA1),                                                     \
        virows::State<Self, &Self::OnActivateInputObjectResponse>(0xA2),                                           \
        virows::Error<Self, &Self::OnEscapeResponse, 3>(0x92), virows::Error<Self, &Self::OnEsc, 3>(0x04),         \
        VIMessageRow<Self>{0x03, kVIAnyAttribute,                                                                  \
                           [](Self& s, const VTMessage& m) { return s.OnSelect(m.GetUCHAR(3) != 0); }}

// The rows of what soft keys and buttons hear besides activations
// (VIKeyObject's and VIParentObject's hooks).
#define VI_KEY_ROWS(Self)                                                                                          \
    virows::ChildMove<Self, &Self::OnChangeChildLocationResponse>(0xA5),                                           \
        virows::ChildMove<Self, &Self::OnChangeChildPositionResponse>(0xB4),                                       \
        virows::State<Self, &Self::OnEnableDisableResponse>(0xA1),                                                 \
        virows::Error<Self, &Self::OnActivateInputObjectResponse, 4>(0xA2)

namespace virows {

// Soft Key and Button Activation: code in byte 1, the key in bytes 2-3, its
// parent mask in bytes 4-5, the key code in byte 6.
template <class Self, auto Hook> constexpr VIMessageRow<Self> Activation(std::uint8_t code)
{
    return {code, kVIAnyAttribute, [](Self& s, const VTMessage& m) {
                return (s.*Hook)(m.GetUCHAR(1), m.GetUSHRT(2), m.GetUSHRT(4), m.GetUCHAR(6));
            }};
}

} // namespace virows
