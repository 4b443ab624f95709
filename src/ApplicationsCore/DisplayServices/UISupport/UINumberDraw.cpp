/*
 * Turns a UINumericValue into the commands that bring a number object on the terminal up to date.
 * A UINumberAttributes table picks the Output Number or Input Number commands, while the raw value
 * goes through one call common to both. The caller owns the last-sent state and the drawn flag:
 * both drawing functions compare against that state and update it, but leave setting the flag to
 * the caller.
 */
#include "UISupport/UINumberDraw.hpp"

#include <bit>

#include "UISupport/UIManager.hpp"

namespace {

using Output = kx3::PoolObject<kx3::VTType::OutputNumber>;
using Input = kx3::PoolObject<kx3::VTType::InputNumber>;

}  // namespace

const UINumberAttributes& UINumberAttributes::OutputNumber()
{
    static const UINumberAttributes attributes = {
        [](std::uint16_t id, std::uint32_t v) { UIManager::ChangeOutputNumberOffset(Output{id}, v); },
        [](std::uint16_t id, std::uint32_t v) { UIManager::ChangeOutputNumberScale(Output{id}, v); },
        [](std::uint16_t id, std::uint32_t v) { UIManager::ChangeOutputNumberNumberOfDecimals(Output{id}, v); },
    };
    return attributes;
}

const UINumberAttributes& UINumberAttributes::InputNumber()
{
    static const UINumberAttributes attributes = {
        [](std::uint16_t id, std::uint32_t v) { UIManager::ChangeInputNumberOffset(Input{id}, v); },
        [](std::uint16_t id, std::uint32_t v) { UIManager::ChangeInputNumberScale(Input{id}, v); },
        [](std::uint16_t id, std::uint32_t v) { UIManager::ChangeInputNumberNumberOfDecimals(Input{id}, v); },
    };
    return attributes;
}

void UIDrawNumber(std::uint16_t objectId, const UINumberAttributes& attributes, bool drawn, UINumericValue& last,
                  const UINumericValue& value)
{
    if (!drawn || value.GetRawValue() != last.GetRawValue())
        UIManager::ChangeNumericValue(objectId, value.GetRawValue());
    if (!drawn || value.GetDecimals() != last.GetDecimals())
        attributes.decimals(objectId, value.GetDecimals());
    if (!drawn || value.GetOffset() != last.GetOffset())
        attributes.offset(objectId, static_cast<std::uint32_t>(value.GetOffset()));
    // The scale travels as the bit pattern of the float, not as a converted integer: 0.1f goes out
    // as 0x3DCCCCCD, where a static_cast would give 0.
    if (!drawn || value.GetScale() != last.GetScale())
        attributes.scale(objectId, std::bit_cast<std::uint32_t>(value.GetScale()));
    last = value;
}

void UISendNumberLimits(std::uint16_t objectId, const UINumericValue& numeric, double minimum, double maximum,
                        bool drawn, std::int32_t& lastMinimum, std::int32_t& lastMaximum)
{
    // Limits go out as raw values, so numeric must already hold the scale and offset the field is
    // shown with. With scale 0.1 and offset 0, a maximum of 25.0 becomes 250.
    const auto minRaw = static_cast<std::int32_t>(numeric.ToRawValue(minimum));
    const auto maxRaw = static_cast<std::int32_t>(numeric.ToRawValue(maximum));
    if (!drawn || minRaw != lastMinimum) {
        UIManager::ChangeInputNumberMinValue(Input{objectId}, static_cast<std::uint32_t>(minRaw));
        lastMinimum = minRaw;
    }
    if (!drawn || maxRaw != lastMaximum) {
        UIManager::ChangeInputNumberMaxValue(Input{objectId}, static_cast<std::uint32_t>(maxRaw));
        lastMaximum = maxRaw;
    }
}
