#include "VTKeyboard/VTPoolCommands.hpp"

#include <cstring>

#include "MessageLibrary/VTMessage.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectTypes.hpp"
#include "VTObjects/VTOutputNumber.hpp"

namespace {

constexpr std::uint8_t kAttributeOffset = 7;
constexpr std::uint8_t kAttributeScale = 8;
constexpr std::uint8_t kAttributeDecimals = 9;

void Command(VTObjectPool& pool, std::uint8_t function, std::uint16_t objectId, std::uint8_t b3, std::uint32_t word)
{
    const std::uint8_t bytes[8] = {function,
                                   static_cast<std::uint8_t>(objectId),
                                   static_cast<std::uint8_t>(objectId >> 8),
                                   b3,
                                   static_cast<std::uint8_t>(word),
                                   static_cast<std::uint8_t>(word >> 8),
                                   static_cast<std::uint8_t>(word >> 16),
                                   static_cast<std::uint8_t>(word >> 24)};
    VTSmallMessage message;
    message.SetData(bytes, sizeof bytes, VT_MSG_KIND_ECU_TO_VT);
    message.SetSource(pool.GetObjectId());
    if (VTObject* object = pool.FindObject(objectId))
        object->ProcessMessage(message);
}

} // namespace

void VTPoolEnableObject(VTObjectPool& pool, std::uint16_t objectId, bool enabled)
{
    Command(pool, VT_FUNC_ENABLE_DISABLE, objectId, enabled ? 1 : 0, 0xFFFFFFFF);
}

void VTPoolChangeActiveMask(VTObjectPool& pool, std::uint16_t maskId)
{
    Command(pool, VT_FUNC_CHANGE_ACTIVE_MASK, pool.GetWorkingSetObjectId(), static_cast<std::uint8_t>(maskId),
            0xFFFFFF00u | static_cast<std::uint32_t>(maskId >> 8));
}

void VTPoolChangeAttribute(VTObjectPool& pool, std::uint16_t objectId, std::uint8_t attribute, std::uint32_t value)
{
    Command(pool, VT_FUNC_CHANGE_ATTRIBUTE, objectId, attribute, value);
}

void VTPoolSetNumberFormat(VTObjectPool& pool, std::uint16_t objectId, float scale, std::int32_t offset,
                           std::uint8_t decimals)
{
    std::uint32_t scaleBits = 0;
    static_assert(sizeof scaleBits == sizeof scale);
    std::memcpy(&scaleBits, &scale, sizeof scale);
    Command(pool, VT_FUNC_CHANGE_ATTRIBUTE, objectId, kAttributeScale, scaleBits);
    Command(pool, VT_FUNC_CHANGE_ATTRIBUTE, objectId, kAttributeOffset, static_cast<std::uint32_t>(offset));
    Command(pool, VT_FUNC_CHANGE_ATTRIBUTE, objectId, kAttributeDecimals, decimals);
}

void VTPoolSetNumberValue(VTObjectPool& pool, std::uint16_t objectId, std::uint32_t value)
{
    if (auto* number = dynamic_cast<VTNumberField*>(pool.GetOutputNumber(objectId)))
        number->ChangeValue(value, true);
}

void VTPoolChangeNumericValue(VTObjectPool& pool, std::uint16_t objectId, std::uint32_t value)
{
    Command(pool, VT_FUNC_ECU_CHANGE_NUMERIC_VALUE, objectId, 0xFF, value);
}

void VTPoolSetText(VTObjectPool& pool, std::uint16_t objectId, const std::string& text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::uint32_t>(text.size());
    VTObject* object = pool.FindObject(objectId);
    if (auto* variable = dynamic_cast<VTStringVariable*>(object)) {
        variable->SetValue(bytes, length);
    } else if (auto* field = dynamic_cast<VTTextField*>(object)) {
        field->SetTextBuffer(bytes, length);
    }
}

void VTPoolShowContainer(VTObjectPool& pool, std::uint16_t objectId, bool shown)
{
    if (auto* container = dynamic_cast<VTContainer*>(pool.GetContainer(objectId)))
        container->SetShown(shown);
}

bool VTPoolIsContainerHidden(const VTObjectPool& pool, std::uint16_t objectId)
{
    const auto* container = dynamic_cast<const VTContainer*>(pool.GetContainer(objectId));
    return container != nullptr && container->IsHidden();
}
