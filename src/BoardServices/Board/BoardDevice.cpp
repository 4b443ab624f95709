#include "Board/BoardDevice.hpp"

#include "Board/SimDevice.hpp"

BoardDevice& BoardDevice::operator=(BoardDevice&& other) noexcept
{
    if (this != &other) {
        Close();
        m_device = other.m_device;
        other.m_device = nullptr;
    }
    return *this;
}

bool BoardDevice::Open(const char* name)
{
    Close();
    m_device = BoardOpenSimDevice(name);
    return m_device != nullptr;
}

void BoardDevice::Close()
{
    m_device = nullptr;
}

bool BoardDevice::IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                            std::uint32_t outSize, std::uint32_t* bytesReturned)
{
    if (bytesReturned)
        *bytesReturned = 0;
    if (m_device == nullptr)
        return false;
    return m_device->IoControl(code, in, inSize, out, outSize, bytesReturned);
}

int BoardDevice::Read(void* buffer, std::uint32_t size)
{
    return m_device != nullptr && buffer != nullptr ? m_device->Read(buffer, size) : -1;
}

bool BoardDevice::Write(const void* data, std::uint32_t size)
{
    return m_device != nullptr && m_device->Write(data, size);
}
