#include "VTObjects/VTAuxObjects.hpp"

#include "MessageLibrary/VTMessage.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTRecordFields.hpp"

namespace {

constexpr std::uint8_t kErrorFunctionType = 9;
constexpr std::uint8_t kErrorInputId = 10;
constexpr std::uint8_t kErrorPointer = 26;
constexpr std::uint8_t kErrorNoObjects = 47;
constexpr std::uint8_t kMaxInputId = 250;
constexpr std::uint8_t kPointerOwnWorkingSet = 2;
constexpr std::uint8_t kAttributeValue = 2;
constexpr std::uint8_t kEnableDisable = 0xA1;

// Type 2 objects are squares inside the bezel of an 80-pixel key.
std::uint16_t TypeTwoSide() { return static_cast<std::uint16_t>(80 - 2 * VTMetricsGetBezelWidth()); }

} // namespace

// --- VTAuxFunction ---

std::uint32_t VTAuxFunction::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    std::uint8_t background = 0;
    std::uint8_t typeByte = 0;
    std::uint8_t childCount = 0;
    reader.Read(background);
    reader.Read(typeByte);
    if (GetType() == VT_TYPE_AUX_INPUT)
        reader.Read(m_inputId);
    reader.Read(childCount);
    StoreBackgroundColour(background);
    SetDeclaredChildCount(childCount);
    if (IsTypeTwo()) {
        const std::uint16_t side = TypeTwoSide();
        SetSize(side, side);
        m_attributes = typeByte;
        m_functionType = typeByte & (GetType() == VT_TYPE_AUX_INPUT2 ? 0x1F : 0x0F);
        m_critical = (typeByte >> 5) & 1;
        m_locked = (typeByte >> 6) & 1;
        m_single = (typeByte >> 7) & 1;
    } else {
        SetSize(160, 80);
        m_functionType = typeByte;
    }
    if (reader.Failed())
        return reader.Result();
    return ParseChildren(cursor, remaining);
}

std::uint32_t VTAuxFunction::GetSerializedSize() const
{
    return (GetType() == VT_TYPE_AUX_INPUT ? 6 : 5) + VTParent::GetSerializedSize();
}

std::uint32_t VTAuxFunction::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(GetBackgroundColour());
    writer.Write(IsTypeTwo() ? m_attributes : static_cast<std::uint8_t>(m_functionType));
    if (GetType() == VT_TYPE_AUX_INPUT)
        writer.Write(m_inputId);
    writer.Write(static_cast<std::uint8_t>(GetDeclaredChildCount()));
    writer.Skip(VTParent::Emit(writer.At()));
    return writer.Written();
}

std::uint32_t VTAuxFunction::CheckReferences()
{
    VTObjectPool* pool = GetPool();
    auto error = [&](std::uint8_t code) {
        if (pool != nullptr)
            pool->AddError(GetObjectId(), GetType(), code);
        return VT_RESULT_INVALID_VALUE;
    };
    std::uint32_t result = 0;
    const std::uint32_t maxType = IsTypeTwo() ? 14 : 2;
    if (m_functionType > maxType || (GetType() == VT_TYPE_AUX_INPUT2 && m_locked != 0))
        result |= error(kErrorFunctionType);
    if (GetType() == VT_TYPE_AUX_INPUT && m_inputId > kMaxInputId)
        result |= error(kErrorInputId);
    if (GetDeclaredChildCount() == 0)
        result |= error(kErrorNoObjects);
    return result;
}

std::uint64_t VTAuxFunction::GetAllowedChildTypes() const
{
    const std::uint64_t all = VTTypeBit(3) | VTTypeBits(11, 20) | VTTypeBit(27);
    if (IsTypeTwo())
        return all;
    VTObjectPool* pool = GetPool();
    return pool != nullptr && pool->IsProprietaryPool() ? all : VTTypeBits(11, 16) | VTTypeBit(20) | VTTypeBit(27);
}

std::uint32_t VTAuxFunction::PreProcessMessage(const VTMessage& message)
{
    if (IsInput() && message.GetCommand() == VT_FUNC_CHANGE_CHILD_LOCATION)
        return VTParent::PreProcessMessage(message);
    return VT_RESULT_OTHER_ERROR;
}

std::uint32_t VTAuxFunction::ProcessMessage(const VTMessage& message)
{
    if (IsInput() && message.GetCommand() == VT_FUNC_CHANGE_CHILD_LOCATION)
        return VTParent::ProcessMessage(message);
    return VT_RESULT_OTHER_ERROR;
}

void VTAuxFunction::Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y)
{
    surface.FillRect(GetBackgroundColour(), x, y, GetWidth(), GetHeight());
}

// --- VTAuxDesignatorPointer ---

VTAuxDesignatorPointer::VTAuxDesignatorPointer() { SetSize(72, 72); }

std::uint32_t VTAuxDesignatorPointer::Parse(const std::uint8_t*& cursor, std::uint32_t& remaining)
{
    VTRecordReader reader(cursor, remaining);
    reader.Read(m_pointerType);
    reader.Read(m_value);
    return reader.Result();
}

std::uint32_t VTAuxDesignatorPointer::Emit(std::uint8_t* buffer)
{
    VTRecordWriter writer(buffer);
    writer.Write(m_pointerType);
    writer.Write(m_value);
    return writer.Written();
}

std::uint32_t VTAuxDesignatorPointer::CheckReferences()
{
    if (m_pointerType <= 3 && (m_pointerType != kPointerOwnWorkingSet || m_value == kNoId))
        return 0;
    if (VTObjectPool* pool = GetPool())
        pool->AddError(GetObjectId(), GetType(), kErrorPointer);
    return VT_RESULT_INVALID_VALUE;
}

std::uint32_t VTAuxDesignatorPointer::CheckAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    if (attributeId != kAttributeValue)
        return VT_RESULT_INVALID_ATTRIBUTE;
    return m_pointerType == kPointerOwnWorkingSet && message.GetUSHRT(4) != kNoId ? VT_RESULT_INVALID_VALUE
                                                                                  : VT_RESULT_SECOND_STAGE;
}

std::uint32_t VTAuxDesignatorPointer::SetAttribute(std::uint8_t attributeId, const VTMessage& message)
{
    const std::uint32_t check = CheckAttribute(attributeId, message);
    if (check != VT_RESULT_SECOND_STAGE)
        return check;
    const std::uint16_t value = message.GetUSHRT(4);
    if (value != m_value) {
        m_value = value;
        OnChange(VT_CHANGE_OLD_AREA);
    }
    return 0;
}

std::uint32_t VTAuxDesignatorPointer::PreProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case kEnableDisable:
    case VT_FUNC_CHANGE_BACKGROUND_COLOUR:
    case VT_FUNC_ECU_CHANGE_NUMERIC_VALUE:
        return VT_RESULT_OTHER_ERROR;
    default:
        return VTDisplayable::PreProcessMessage(message);
    }
}

std::uint32_t VTAuxDesignatorPointer::ProcessMessage(const VTMessage& message)
{
    switch (message.GetCommand()) {
    case kEnableDisable:
    case VT_FUNC_CHANGE_BACKGROUND_COLOUR:
    case VT_FUNC_ECU_CHANGE_NUMERIC_VALUE:
        return VT_RESULT_OTHER_ERROR;
    default:
        return VTDisplayable::ProcessMessage(message);
    }
}
