/*
 * Forwards calls on a handle to the simulated device it points to, and reports failure when the
 * handle is closed.
 */
#include "Board/BoardDevice.hpp"

#include "Board/SimDevice.hpp"

BoardDevice& BoardDevice::operator=(BoardDevice&& other) noexcept
{
    if (this != &other) {
        Close();
        m_device = other.m_device.exchange(nullptr);
    }
    return *this;
}

bool BoardDevice::Open(const char* name)
{
    // Closing first means a failed Open leaves the handle closed, not on its old device.
    Close();
    m_device = BoardOpenSimDevice(name);
    return m_device != nullptr;
}

void BoardDevice::Close()
{
    // The exchange gives the pointer to one closing thread only, so HandleClosed runs once per
    // successful Open.
    if (SimDevice* device = m_device.exchange(nullptr))
        device->HandleClosed();
}

bool BoardDevice::IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                            std::uint32_t outSize, std::uint32_t* bytesReturned)
{
    if (bytesReturned)
        *bytesReturned = 0;
    SimDevice* device = m_device.load();
    if (device == nullptr)
        return false;
    return device->IoControl(code, in, inSize, out, outSize, bytesReturned);
}

int BoardDevice::Read(void* buffer, std::uint32_t size)
{
    SimDevice* device = m_device.load();
    // The atomic itself is passed, as a copied pointer would not show a waiting read that this
    // handle was closed.
    return device != nullptr && buffer != nullptr ? device->Read(buffer, size, m_device) : -1;
}

bool BoardDevice::Write(const void* data, std::uint32_t size)
{
    SimDevice* device = m_device.load();
    return device != nullptr && device->Write(data, size);
}
