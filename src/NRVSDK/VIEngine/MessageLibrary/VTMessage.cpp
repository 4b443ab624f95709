#include "MessageLibrary/VTMessage.hpp"

#include "OSWrapper/DebugPrint.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

std::uint32_t LoadLE(const std::uint8_t* p, std::uint32_t size)
{
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < size; ++i)
        v |= std::uint32_t{p[i]} << (8 * i);
    return v;
}

void StoreLE(std::uint8_t* p, std::uint32_t value, std::uint32_t size)
{
    for (std::uint32_t i = 0; i < size; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void ReadError(const char* name) { DebugPrintf("VT: ERROR - read past end of buffer in VTMessage::%s()\n", name); }

}  // namespace

// --- Checked access ---

const std::uint8_t* VTMessage::ReadAt(std::uint32_t pos, std::uint32_t size, const char* name) const
{
    const std::uint8_t* buffer = GetBuffer();
    if (buffer == nullptr)
        return nullptr;
    if (std::uint64_t{pos} + size > m_length) {
        ReadError(name);
        return nullptr;
    }
    return buffer + pos;
}

std::uint8_t* VTMessage::WriteAt(std::uint32_t pos, std::uint32_t size, const char* name)
{
    std::uint8_t* buffer = GetBuffer();
    if (buffer == nullptr)
        return nullptr;
    if (std::uint64_t{pos} + size > m_length) {
        DebugPrintf("VT: ERROR - write past end of buffer in VTMessage::%s()\n", name);
        return nullptr;
    }
    return buffer + pos;
}

std::uint8_t VTMessage::GetUCHAR(std::uint32_t pos) const
{
    const std::uint8_t* p = ReadAt(pos, 1, "GetUCHAR");
    return p ? *p : 0;
}

std::int8_t VTMessage::GetCHAR(std::uint32_t pos) const
{
    const std::uint8_t* p = ReadAt(pos, 1, "GetCHAR");
    return p ? static_cast<std::int8_t>(*p) : 0;
}

std::uint16_t VTMessage::GetUSHRT(std::uint32_t pos) const
{
    const std::uint8_t* p = ReadAt(pos, 2, "GetUSHRT");
    return p ? static_cast<std::uint16_t>(LoadLE(p, 2)) : 0;
}

std::int16_t VTMessage::GetSHRT(std::uint32_t pos) const
{
    const std::uint8_t* p = ReadAt(pos, 2, "GetSHRT");
    return p ? static_cast<std::int16_t>(LoadLE(p, 2)) : 0;
}

std::uint32_t VTMessage::GetULONG(std::uint32_t pos) const
{
    const std::uint8_t* p = ReadAt(pos, 4, "GetULONG");
    return p ? LoadLE(p, 4) : 0;
}

std::int32_t VTMessage::GetLONG(std::uint32_t pos) const
{
    const std::uint8_t* p = ReadAt(pos, 4, "GetLONG");
    return p ? static_cast<std::int32_t>(LoadLE(p, 4)) : 0;
}

float VTMessage::GetFLOAT(std::uint32_t pos) const
{
    const std::uint8_t* p = ReadAt(pos, 4, "GetFLOAT");
    if (p == nullptr)
        return 0.0f;
    const std::uint32_t bits = LoadLE(p, 4);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

const std::uint8_t* VTMessage::GetDataAt(std::uint32_t pos) const
{
    const std::uint8_t* buffer = GetBuffer();
    return buffer != nullptr && pos < m_length ? buffer + pos : nullptr;
}

std::uint16_t VTMessage::GetObjectId() const { return m_length > 2 ? GetUSHRT(1) : 0xFFFF; }

void VTMessage::SetUCHAR(std::uint32_t pos, std::uint8_t value)
{
    if (std::uint8_t* p = WriteAt(pos, 1, "SetUCHAR"))
        *p = value;
}

void VTMessage::SetCHAR(std::uint32_t pos, std::int8_t value)
{
    if (std::uint8_t* p = WriteAt(pos, 1, "SetCHAR"))
        *p = static_cast<std::uint8_t>(value);
}

void VTMessage::SetUSHRT(std::uint32_t pos, std::uint16_t value)
{
    if (std::uint8_t* p = WriteAt(pos, 2, "SetUSHRT"))
        StoreLE(p, value, 2);
}

void VTMessage::SetSHRT(std::uint32_t pos, std::int16_t value)
{
    if (std::uint8_t* p = WriteAt(pos, 2, "SetSHRT"))
        StoreLE(p, static_cast<std::uint16_t>(value), 2);
}

void VTMessage::SetULONG(std::uint32_t pos, std::uint32_t value)
{
    if (std::uint8_t* p = WriteAt(pos, 4, "SetULONG"))
        StoreLE(p, value, 4);
}

void VTMessage::SetLONG(std::uint32_t pos, std::int32_t value)
{
    if (std::uint8_t* p = WriteAt(pos, 4, "SetLONG"))
        StoreLE(p, static_cast<std::uint32_t>(value), 4);
}

void VTMessage::SetFLOAT(std::uint32_t pos, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (std::uint8_t* p = WriteAt(pos, 4, "SetFLOAT"))
        StoreLE(p, bits, 4);
}

// --- Whole message ---

bool VTMessage::SetData(const void* bytes, std::uint32_t length, std::int32_t kind)
{
    if (bytes == nullptr || !SetMessageLength(length))
        return false;
    std::uint8_t* buffer = GetBuffer();
    if (buffer == nullptr)
        return false;
    std::memset(buffer, 0, GetBufferSize());
    if (length != 0)
        std::memcpy(buffer, bytes, length);
    m_kind = kind;
    return true;
}

void VTMessage::WriteBytes(std::uint32_t pos, const void* bytes, std::uint32_t count)
{
    if (count == 0 || bytes == nullptr)
        return;
    const std::uint64_t end = std::uint64_t{pos} + count;
    if (end > 0xFFFFFFFFu)
        return;
    const std::uint32_t needed = std::max(m_length, static_cast<std::uint32_t>(end));
    // Growing a large message replaces its buffer; what it held must survive,
    // since the message may be sent.
    std::vector<std::uint8_t> kept;
    if (needed > GetBufferSize() && GetBuffer() != nullptr)
        kept.assign(GetBuffer(), GetBuffer() + std::min(m_length, GetBufferSize()));
    if (!SetMessageLength(needed) || GetBuffer() == nullptr)
        return;
    if (!kept.empty())
        std::memcpy(GetBuffer(), kept.data(), kept.size());
    std::memcpy(GetBuffer() + pos, bytes, count);
}

bool VTMessage::CopyFrom(const VTMessage& other)
{
    if (this == &other)
        return true;
    m_source = other.m_source;
    return SetData(other.GetBuffer(), other.m_length, other.m_kind);
}

// --- The display's own layouts ---

std::int8_t VTMessage::GetPointingMessage(std::uint16_t& x, std::uint16_t& y) const
{
    const std::uint8_t* p = ReadAt(0, 6, "GetPointingMessage");
    if (p == nullptr)
        return 0;
    x = static_cast<std::uint16_t>(LoadLE(p + 1, 2));
    y = static_cast<std::uint16_t>(LoadLE(p + 3, 2));
    return static_cast<std::int8_t>(p[5]);
}

bool VTMessage::GetKeyPressMessage(std::uint32_t& key) const
{
    const std::uint8_t* p = ReadAt(0, 5, "GetKeyPressMessage");
    if (p == nullptr)
        return false;
    key = LoadLE(p + 1, 4);
    return true;
}

bool VTMessage::GetKeyPressKey(std::uint8_t& key) const
{
    const std::uint8_t* p = ReadAt(0, 6, "GetKeyPressKey");
    if (p == nullptr)
        return false;
    key = p[5];
    return true;
}

bool VTMessage::GetKeyPressPrintScreenDest(std::uint8_t& a, std::uint8_t& b) const
{
    const std::uint8_t* p = ReadAt(0, 8, "GetKeyPressPrintScreenDest");
    if (p == nullptr)
        return false;
    a = p[6];
    b = p[7];
    return true;
}

bool VTMessage::GetSoftKeyPressMessage(std::uint16_t& id) const
{
    const std::uint8_t* p = ReadAt(0, 3, "GetSoftKeyPressMessage");
    if (p == nullptr)
        return false;
    id = static_cast<std::uint16_t>(LoadLE(p + 1, 2));
    return true;
}

bool VTMessage::GetDTCStatusMessage(std::uint8_t& command, std::uint32_t& value, std::uint8_t& byte) const
{
    const std::uint8_t* p = ReadAt(0, 7, "GetDTCStatusMessage");
    if (p == nullptr)
        return false;
    switch (p[1]) {
    case 0:
    case 1:
        command = p[1];
        return true;
    case 2:
        command = p[1];
        value = LoadLE(p + 2, 4);
        byte = p[6];
        return true;
    default:
        DebugPrintf("VT: ERROR - invalid cmdId (%d) in VTMessage::GetDTCStatusMessage()\n", int{p[1]});
        return false;
    }
}

std::uint8_t* VTMessage::Fixed8()
{
    if (!SetMessageLength(8))
        return nullptr;
    return GetBuffer();
}

void VTMessage::SetPointingMessage(std::uint16_t x, std::uint16_t y, std::uint8_t state)
{
    std::uint8_t* p = Fixed8();
    if (p == nullptr)
        return;
    p[0] = 0x13;
    StoreLE(p + 1, x, 2);
    StoreLE(p + 3, y, 2);
    p[5] = state;
    p[6] = p[7] = 0xFF;
    m_kind = VT_MSG_KIND_PROPRIETARY;
}

void VTMessage::SetKeyPressMessage(std::uint32_t key, std::uint8_t b)
{
    std::uint8_t* p = Fixed8();
    if (p == nullptr)
        return;
    p[0] = 0x14;
    StoreLE(p + 1, key, 4);
    p[5] = b;
    p[6] = p[7] = 0xFF;
    m_kind = VT_MSG_KIND_PROPRIETARY;
}

void VTMessage::SetKeyPressPrintScreenDest(std::uint8_t a, std::uint8_t b)
{
    SetUCHAR(6, a);
    SetUCHAR(7, b);
}

void VTMessage::SetDTCStatusCommand(std::uint8_t command)
{
    std::uint8_t* p = Fixed8();
    if (p == nullptr)
        return;
    p[0] = 0x68;
    p[1] = command;
    m_kind = VT_MSG_KIND_PROPRIETARY;
}

void VTMessage::SetDTCStatusMessage(std::uint8_t command, std::uint32_t value, std::uint8_t b)
{
    std::uint8_t* p = Fixed8();
    if (p == nullptr)
        return;
    p[0] = 0x68;
    p[1] = command;
    StoreLE(p + 2, value, 4);
    p[6] = b;
    m_kind = VT_MSG_KIND_PROPRIETARY;
}

void VTMessage::SetChangeAttributeMessage(std::uint16_t id, std::uint8_t attribute, std::uint32_t value)
{
    std::uint8_t* p = Fixed8();
    if (p == nullptr)
        return;
    p[0] = 0xAF;
    StoreLE(p + 1, id, 2);
    p[3] = attribute;
    StoreLE(p + 4, value, 4);
    m_kind = VT_MSG_KIND_ECU_TO_VT;
}

void VTMessage::SetEnableDisableObjectMessage(std::uint16_t id, std::uint8_t enable)
{
    std::uint8_t* p = Fixed8();
    if (p == nullptr)
        return;
    SetUCHAR(0, 0xA1);
    StoreLE(p + 1, id, 2);
    p[3] = enable;
    std::memset(p + 4, 0xFF, 4);
    m_kind = VT_MSG_KIND_ECU_TO_VT;
}

void VTMessage::SetChangeNumericValueMessage(std::uint16_t id, std::uint32_t value)
{
    std::uint8_t* p = Fixed8();
    if (p == nullptr)
        return;
    SetUCHAR(0, 0xA8);
    StoreLE(p + 1, id, 2);
    p[3] = 0xFF;
    StoreLE(p + 4, value, 4);
    m_kind = VT_MSG_KIND_ECU_TO_VT;
}

void VTMessage::SetChangeActiveMaskMessage(std::uint16_t workingSetId, std::uint16_t maskId)
{
    std::uint8_t* p = Fixed8();
    if (p == nullptr)
        return;
    SetUCHAR(0, 0xAD);
    StoreLE(p + 1, workingSetId, 2);
    StoreLE(p + 3, maskId, 2);
    std::memset(p + 5, 0xFF, 3);
    m_kind = VT_MSG_KIND_PROPRIETARY;
}

// --- Small ---

VTSmallMessage::VTSmallMessage(const VTSmallMessage& other) : VTMessage(other)
{
    std::memcpy(m_bytes, other.m_bytes, kCapacity);
}

VTSmallMessage& VTSmallMessage::operator=(const VTSmallMessage& other)
{
    CopyFrom(other);
    return *this;
}

bool VTSmallMessage::SetMessageLength(std::uint32_t length)
{
    if (length > kCapacity)
        return false;
    m_length = length;
    return true;
}

// --- Large ---

VTLargeMessage::VTLargeMessage(const VTLargeMessage& other) : VTMessage()
{
    CopyFrom(other);
}

VTLargeMessage& VTLargeMessage::operator=(const VTLargeMessage& other)
{
    CopyFrom(other);
    return *this;
}

VTLargeMessage::~VTLargeMessage() { delete[] m_buffer; }

void VTLargeMessage::Clear()
{
    delete[] m_buffer;
    m_buffer = nullptr;
    m_capacity = 0;
    m_length = 0;
}

bool VTLargeMessage::SetMessageLength(std::uint32_t length)
{
    if (length > m_capacity) {
        delete[] m_buffer;
        m_capacity = 0;
        // Zeroed: a message built in place must never carry old heap bytes.
        m_buffer = new (std::nothrow) std::uint8_t[length]();
        if (m_buffer == nullptr) {
            DebugPrintf("VTMessage::SetMessageLength out of memory\n");
            return false;
        }
        m_capacity = length;
    }
    m_length = length;
    return true;
}
