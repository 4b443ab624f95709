#include "VIAPI/VIObject.hpp"

#include <new>
#include <vector>

#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIObjectPool.hpp"

namespace {

constexpr std::uint16_t kNoId = 0xFFFF;

struct FieldsRow {
    std::uint8_t code;
    std::uint8_t length;
};

// The bytes up to and including the last field an object reads of each
// message; a Change String Value's text is measured separately.
constexpr FieldsRow kFields[] = {
    {0x00, 7}, // Soft Key Activation: code, key, parent, key code
    {0x01, 7}, // Button Activation
    {0x03, 4}, // VT Select Input Object
    {0x04, 4}, // VT ESC
    {0x05, 8}, // VT Change Numeric Value
    {0x08, 4}, // VT Change String Value: the length byte
    {0x92, 4}, // ESC response
    {0xA0, 5}, // Hide/Show response: state, error
    {0xA1, 5}, // Enable/Disable response
    {0xA2, 5}, // Select Input Object response
    {0xA5, 6}, // Change Child Location response: child, error
    {0xA6, 4}, // Change Size response
    {0xA7, 5}, // Change Background Colour response: colour, error
    {0xA8, 8}, // Change Numeric Value response: error, value
    {0xA9, 4}, // Change End Point response
    {0xAB, 4}, // Change Line Attributes response
    {0xAC, 4}, // Change Fill Attributes response
    {0xAE, 6}, // Change Soft Key Mask response
    {0xAF, 5}, // Change Attribute: attribute, error or state
    {0xB3, 6}, // Change String Value response
    {0xB4, 6}, // Change Child Position response
};

} // namespace

VIObject::VIObject(VIObjectPool* pool, std::uint16_t id) : m_id(id), m_pool(pool)
{
    if (m_pool == nullptr)
        return;
    if (m_id == kNoId)
        m_id = m_pool->NewDynamicObjectId();
    m_pool->AddObject(this);
}

VIObject::~VIObject() { m_pool = nullptr; }

VIObjectPool* VIObject::GetPool() const { return m_pool; }

std::uint32_t VIObject::HandleMessage(VTMessage*) { return 0; }

std::uint32_t VIObject::ChangeAttribute(std::uint8_t attributeId, std::uint32_t value)
{
    if (Context() == nullptr)
        return 1;
    return SendAttribute(attributeId, value);
}

std::uint32_t VIObject::OnUnhandledMessage(VTMessage*) { return 0; }
std::uint32_t VIObject::OnChangeAttributeResponse(std::uint8_t, std::uint8_t) { return 0; }

std::uint32_t VIObject::ChangeLabelVariable(std::uint16_t objectId)
{
    VIAPIContext* context = Context();
    return context != nullptr ? VIAPI_ChangeAttribute203(m_id, objectId, context) : 1;
}

bool VIObject::HasFields(const VTMessage& message)
{
    const std::uint8_t code = message.GetCommand();
    for (const FieldsRow& row : kFields) {
        if (row.code != code)
            continue;
        if (message.GetMessageLength() >= row.length)
            return true;
        DebugPrintf("VIObject: message 0x%02X for object %u has %u bytes, %u needed\n", unsigned(code),
                    unsigned(message.GetObjectId()),
                    unsigned(message.GetMessageLength()), unsigned(row.length));
        return false;
    }
    return message.GetMessageLength() >= 1;
}

VIAPIContext* VIObject::Context() const { return VIAPI_GetContext(GetPool()); }

std::uint32_t VIObject::SendAttribute(std::uint8_t attributeId, std::uint32_t value)
{
    SetLastSent(value);
    return VIAPI_ChangeAttribute(m_id, attributeId, value, Context());
}

std::uint32_t VIObject::SendSize(std::uint16_t width, std::uint16_t height)
{
    const std::uint32_t size = std::uint32_t(width) | std::uint32_t(height) << 16;
    SetLastSent(size);
    return VIAPI_ChangeSize(m_id, size, Context());
}

std::uint32_t VIObject::SendStringValue(const char* text, std::uint32_t length)
{
    constexpr std::uint32_t kHead = 5;
    if (length > 0xFFFF)
        return 1;
    std::vector<std::uint8_t> buffer;
    try {
        buffer.resize(length + kHead);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return VIAPI_ChangeStringValue(buffer.data(), static_cast<std::uint32_t>(buffer.size()), m_id, text, length,
                                   Context());
}

std::uint32_t VIObject::SendBackgroundColour(std::uint8_t colour)
{
    SetLastSent(colour);
    return VIAPI_ChangeBackgroundColour(m_id, colour, Context());
}
