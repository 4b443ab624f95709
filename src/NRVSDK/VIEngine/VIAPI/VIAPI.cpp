#include "VIAPI/VIAPI.hpp"

#include <cstring>
#include <new>
#include <vector>

namespace {

// An 8-byte command: 0xFF wherever no field is written.
class Command {
public:
    explicit Command(std::uint8_t code)
    {
        std::memset(m_bytes, 0xFF, sizeof m_bytes);
        m_bytes[0] = code;
    }
    Command& U8(std::uint32_t value)
    {
        m_bytes[m_at++] = static_cast<std::uint8_t>(value);
        return *this;
    }
    Command& U16(std::uint32_t value) { return U8(value).U8(value >> 8); }
    Command& U32(std::uint32_t value) { return U16(value).U16(value >> 16); }
    Command& Bytes(const std::uint8_t* bytes, std::uint32_t count)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            U8(bytes != nullptr ? bytes[i] : 0xFF);
        return *this;
    }
    // Leaves bytes at 0xFF.
    Command& Skip(std::uint32_t count)
    {
        m_at += count;
        return *this;
    }
    std::uint32_t Send(VIAPIContext* context) const { return VIAPI_SendMessage(m_bytes, context); }

private:
    std::uint8_t m_bytes[8];
    std::uint32_t m_at = 1;
};

std::uint16_t Low16(std::uint32_t packed) { return static_cast<std::uint16_t>(packed); }
std::uint16_t High16(std::uint32_t packed) { return static_cast<std::uint16_t>(packed >> 16); }

void Put16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

std::uint32_t VIAPI_EndOfObjectPool(VIAPIContext* context)
{
    VIAPIState before = context != nullptr ? context->state.load() : VIAPIState::None;
    const std::uint32_t result = Command(0x12).Send(context);
    // The terminal's answer may have come (and moved the state on) before
    // the send returned here; then it stands.
    if (result == 0)
        context->state.compare_exchange_strong(before, before == VIAPIState::EndOfPoolSent
                                                           ? VIAPIState::PoolAccepted
                                                           : VIAPIState::EndOfPoolSent);
    return result;
}

std::uint32_t VIAPI_GetMemory(std::uint32_t size, VIAPIContext* context)
{
    return Command(0xC0).Skip(1).U32(size).Send(context);
}
std::uint32_t VIAPI_GetNumberOfSoftKeys(VIAPIContext* context) { return Command(0xC2).Send(context); }
std::uint32_t VIAPI_GetTextFontData(VIAPIContext* context) { return Command(0xC3).Send(context); }
std::uint32_t VIAPI_GetHardware(VIAPIContext* context) { return Command(0xC7).Send(context); }
std::uint32_t VIAPI_GetVersions(VIAPIContext* context) { return Command(0xDF).Send(context); }
std::uint32_t VIAPI_StoreVersion(const std::uint8_t* label7, VIAPIContext* context)
{
    return Command(0xD0).Bytes(label7, 7).Send(context);
}
std::uint32_t VIAPI_LoadVersion(const std::uint8_t* label7, VIAPIContext* context)
{
    return Command(0xD1).Bytes(label7, 7).Send(context);
}
std::uint32_t VIAPI_DeleteVersion(const std::uint8_t* label7, VIAPIContext* context)
{
    return Command(0xD2).Bytes(label7, 7).Send(context);
}
std::uint32_t VIAPI_DeleteObjectPool(VIAPIContext* context) { return Command(0xB2).Send(context); }
std::uint32_t VIAPI_WorkingSetMaintenance(VIAPIContext* context) { return Command(0xFF).Send(context); }

std::uint32_t VIAPI_HideObject(std::uint16_t id, VIAPIContext* context)
{
    return Command(0xA0).U16(id).U8(0).Send(context);
}
std::uint32_t VIAPI_ShowObject(std::uint16_t id, VIAPIContext* context)
{
    return Command(0xA0).U16(id).U8(1).Send(context);
}
std::uint32_t VIAPI_EnableObject(std::uint16_t id, VIAPIContext* context)
{
    return Command(0xA1).U16(id).U8(1).Send(context);
}
std::uint32_t VIAPI_DisableObject(std::uint16_t id, VIAPIContext* context)
{
    return Command(0xA1).U16(id).U8(0).Send(context);
}
std::uint32_t VIAPI_SelectInputObject(std::uint16_t id, VIAPIContext* context)
{
    return Command(0xA2).U16(id).U8(0).Send(context);
}
std::uint32_t VIAPI_FocusInputObject(std::uint16_t id, VIAPIContext* context)
{
    return Command(0xA2).U16(id).Skip(4).U8(0xF0).Send(context);
}
std::uint32_t VIAPI_ESC(VIAPIContext* context) { return Command(0x92).Send(context); }
std::uint32_t VIAPI_ControlAudioSignal(std::uint8_t activations, std::uint16_t frequencyHz, std::uint16_t onTimeMs,
                                       std::uint16_t offTimeMs, VIAPIContext* context)
{
    return Command(0xA3).U8(activations).U16(frequencyHz).U16(onTimeMs).U16(offTimeMs).Send(context);
}
std::uint32_t VIAPI_SetAudioVolume(std::uint8_t volume, VIAPIContext* context)
{
    return Command(0xA4).U8(volume).Send(context);
}
std::uint32_t VIAPI_ChangeChildLocation(std::uint16_t parentId, std::uint16_t childId, std::int32_t dx, std::int32_t dy,
                                        VIAPIContext* context)
{
    return Command(0xA5)
        .U16(parentId)
        .U16(childId)
        .U8(static_cast<std::uint32_t>(dx + 127))
        .U8(static_cast<std::uint32_t>(dy + 127))
        .Send(context);
}
std::uint32_t VIAPI_ChangeSize(std::uint16_t id, std::uint32_t size, VIAPIContext* context)
{
    return Command(0xA6).U16(id).U16(Low16(size)).U16(High16(size)).Send(context);
}
std::uint32_t VIAPI_ChangeSizeExtended(std::uint16_t id, std::uint32_t size, std::uint8_t extra, VIAPIContext* context)
{
    return Command(0xA6).U16(id).U16(Low16(size)).U16(High16(size)).U8(extra).Send(context);
}
std::uint32_t VIAPI_ChangeBackgroundColour(std::uint16_t id, std::uint8_t colour, VIAPIContext* context)
{
    return Command(0xA7).U16(id).U8(colour).Send(context);
}
std::uint32_t VIAPI_ChangeNumericValue8(std::uint16_t id, std::uint8_t value, VIAPIContext* context)
{
    return Command(0xA8).U16(id).Skip(1).U32(value).Send(context);
}
std::uint32_t VIAPI_ChangeNumericValueShort(std::uint16_t id, std::uint16_t value, VIAPIContext* context)
{
    return Command(0xA8).U16(id).Skip(1).U32(value).Send(context);
}
std::uint32_t VIAPI_ChangeNumericValue(std::uint16_t id, std::uint32_t value, VIAPIContext* context)
{
    return Command(0xA8).U16(id).Skip(1).U32(value).Send(context);
}
std::uint32_t VIAPI_ChangeEndPoint(std::uint16_t id, std::uint32_t size, std::uint8_t direction, VIAPIContext* context)
{
    return Command(0xA9).U16(id).U16(Low16(size)).U16(High16(size)).U8(direction).Send(context);
}
std::uint32_t VIAPI_ChangeFontAttributes(std::uint16_t id, std::uint8_t colour, std::uint8_t size, std::uint8_t type,
                                         std::uint8_t style, VIAPIContext* context)
{
    return Command(0xAA).U16(id).U8(colour).U8(size).U8(type).U8(style).Send(context);
}
std::uint32_t VIAPI_ChangeLineAttributes(std::uint16_t id, std::uint8_t colour, std::uint8_t width, std::uint16_t art,
                                         VIAPIContext* context)
{
    return Command(0xAB).U16(id).U8(colour).U8(width).U16(art).Send(context);
}
std::uint32_t VIAPI_ChangeFillAttributes(std::uint16_t id, std::uint8_t type, std::uint8_t colour, std::uint16_t pattern,
                                         VIAPIContext* context)
{
    return Command(0xAC).U16(id).U8(type).U8(colour).U16(pattern).Send(context);
}
std::uint32_t VIAPI_ChangeActiveMask(std::uint16_t workingSetId, std::uint16_t maskId, VIAPIContext* context)
{
    return Command(0xAD).U16(workingSetId).U16(maskId).Send(context);
}
std::uint32_t VIAPI_ChangeSoftKeyMask(std::uint8_t maskType, std::uint16_t maskId, std::uint16_t softKeyMaskId,
                                      VIAPIContext* context)
{
    return Command(0xAE).U8(maskType).U16(maskId).U16(softKeyMaskId).Send(context);
}
std::uint32_t VIAPI_ChangePriority(std::uint16_t alarmMaskId, std::uint8_t priority, VIAPIContext* context)
{
    return Command(0xB0).U16(alarmMaskId).U8(priority).Send(context);
}
std::uint32_t VIAPI_ChangeListItem(std::uint16_t listId, std::uint8_t index, std::uint16_t objectId,
                                   VIAPIContext* context)
{
    return Command(0xB1).U16(listId).U8(index).U16(objectId).Send(context);
}
std::uint32_t VIAPI_ChangeAttribute(std::uint16_t id, std::uint8_t attributeId, std::uint32_t value,
                                    VIAPIContext* context)
{
    return Command(0xAF).U16(id).U8(attributeId).U32(value).Send(context);
}

std::uint32_t VIAPI_ChangeAttribute203(std::uint16_t id, std::uint16_t labelVariableId, VIAPIContext* context)
{
    return Command(0xAF).U16(id).U8(203).U16(labelVariableId).Send(context);
}
std::uint32_t VIAPI_ChangeAttribute205(std::uint16_t maskId, std::uint16_t objectId, std::uint8_t letter,
                                       VIAPIContext* context)
{
    return Command(0xAF).U16(maskId).U8(205).U8(letter).U16(objectId).Send(context);
}
std::uint32_t VIAPI_ChangeAttribute209(std::uint16_t id, bool group, VIAPIContext* context)
{
    return Command(0xAF).U16(id).U8(209).U8(group ? 1 : 0).Send(context);
}
std::uint32_t VIAPI_ChangeAttribute211(std::uint16_t id, VIAPIContext* context)
{
    return Command(0xAF).U16(id).U8(211).U8(4).Send(context);
}
std::uint32_t VIAPI_ChangeAttribute212(std::uint16_t id, bool shortcut, VIAPIContext* context)
{
    return Command(0xAF).U16(id).U8(212).U8(shortcut ? 1 : 0).Send(context);
}
std::uint32_t VIAPI_SendProprietary65(std::uint8_t regionId, std::uint16_t objectId, VIAPIContext* context)
{
    return Command(0x65).U16(objectId).U8(regionId).Send(context);
}
std::uint32_t VIAPI_SendProprietary66(std::uint16_t id, VIAPIContext* context)
{
    return Command(0x66).U16(id).Send(context);
}
std::uint32_t VIAPI_EnqueueDequeueMCAlarmShort(std::uint16_t id, VIAPIContext* context)
{
    return Command(0x61).U8(0).U16(id).Send(context);
}
std::uint32_t VIAPI_EnqueueDequeueMCAlarm(std::uint8_t action, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                                          std::uint16_t d, VIAPIContext* context)
{
    auto* bytes = new (std::nothrow) std::uint8_t[10];
    if (bytes == nullptr)
        return 1;
    bytes[0] = 0x61;
    bytes[1] = static_cast<std::uint8_t>(action | 8);
    Put16(bytes + 2, a);
    Put16(bytes + 4, b);
    Put16(bytes + 6, c);
    Put16(bytes + 8, d);
    const std::uint32_t result = VIAPI_SendLongMessage(0x61, {bytes, 10}, context);
    delete[] bytes;
    return result;
}

std::uint32_t VIAPI_SoftKeyActivationResponse(std::uint8_t code, std::uint16_t keyId, std::uint16_t parentId,
                                              std::uint8_t keyNumber, VIAPIContext* context)
{
    return Command(0x00).U8(code).U16(keyId).U16(parentId).U8(keyNumber).Send(context);
}
std::uint32_t VIAPI_ButtonActivationResponse(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                             std::uint8_t keyNumber, VIAPIContext* context)
{
    return Command(0x01).U8(code).U16(buttonId).U16(parentId).U8(keyNumber).Send(context);
}
std::uint32_t VIAPI_PointingEventResponse(std::uint32_t position, VIAPIContext* context)
{
    return Command(0x02).U16(Low16(position)).U16(High16(position)).Send(context);
}
std::uint32_t VIAPI_SelectInputObjectResponse(std::uint16_t id, std::uint8_t selected, VIAPIContext* context)
{
    return Command(0x03).U16(id).U8(selected).Send(context);
}
std::uint32_t VIAPI_VTESCResponse(std::uint16_t id, VIAPIContext* context) { return Command(0x04).U16(id).Send(context); }
std::uint32_t VIAPI_VTChangeNumericValueResponse8(std::uint16_t id, std::uint8_t value, VIAPIContext* context)
{
    return Command(0x05).U16(id).Skip(1).U32(value).Send(context);
}
std::uint32_t VIAPI_VTChangeNumericValueResponse(std::uint16_t id, std::uint32_t value, VIAPIContext* context)
{
    return Command(0x05).U16(id).Skip(1).U32(value).Send(context);
}
std::uint32_t VIAPI_VTChangeActiveMaskResponse(std::uint16_t maskId, VIAPIContext* context)
{
    return Command(0x06).U16(maskId).Send(context);
}
std::uint32_t VIAPI_VTChangeSoftKeyMaskResponse(std::uint16_t maskId, std::uint16_t softKeyMaskId,
                                                VIAPIContext* context)
{
    return Command(0x07).U16(maskId).U16(softKeyMaskId).Send(context);
}
std::uint32_t VIAPI_AuxiliaryAssignmentType2Response(std::uint8_t a, std::uint8_t b, std::uint16_t objectId,
                                                     VIAPIContext* context)
{
    return Command(0x24).U8(a).U8(b).U16(objectId).Send(context);
}

std::uint32_t VIAPI_ChangeChildPosition(std::uint16_t parentId, std::uint16_t childId, std::uint16_t x, std::uint16_t y,
                                        VIAPIContext* context)
{
    std::uint8_t bytes[9] = {0xB4};
    Put16(bytes + 1, parentId);
    Put16(bytes + 3, childId);
    Put16(bytes + 5, x);
    Put16(bytes + 7, y);
    return VIAPI_SendLongMessage(0xB4, {bytes, sizeof bytes}, context);
}

std::uint32_t VIAPI_ChangeStringValue(std::uint8_t* buffer, std::uint32_t bufferSize, std::uint16_t id,
                                      const char* text, std::uint32_t length, VIAPIContext* context)
{
    constexpr std::uint32_t kHead = 5;
    if (buffer == nullptr || length > 0xFFFF || bufferSize < kHead || length > bufferSize - kHead ||
        (length != 0 && text == nullptr))
        return 1;
    buffer[0] = 0xB3;
    Put16(buffer + 1, id);
    Put16(buffer + 3, length);
    if (length != 0)
        std::memcpy(buffer + kHead, text, length);
    return VIAPI_SendLongMessage(0xB3, {buffer, length + kHead}, context);
}
