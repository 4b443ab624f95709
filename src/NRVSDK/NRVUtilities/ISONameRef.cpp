#include "NRVUtilities/ISONameRef.hpp"

#include <cstring>

ISONameRef::ISONameRef()
{
    m_name.fill(0xFF);
}

ISONameRef::ISONameRef(std::uint32_t bus, const std::uint8_t* name, bool external, std::uint16_t handle,
                       void* object)
    : m_bus(bus), m_external(external ? 1 : 0), m_handle(handle), m_object(object)
{
    if (name != nullptr)
        std::memcpy(m_name.data(), name, m_name.size());
    else
        m_name.fill(0xFF);
}

ISONameRef::ISONameRef(std::uint32_t bus, const std::uint8_t* name)
    : ISONameRef(bus, name, false, kNoHandle, nullptr)
{
}

ISONameRef::ISONameRef(std::uint32_t bus, const std::uint8_t* name, bool external)
    : ISONameRef(bus, name, external, kNoHandle, nullptr)
{
}

ISONameRef::ISONameRef(std::uint32_t bus, const std::uint8_t* name, std::uint16_t handle)
    : ISONameRef(bus, name, false, handle, nullptr)
{
}

ISONameRef::ISONameRef(std::uint32_t bus, const std::uint8_t* name, void* object)
    : ISONameRef(bus, name, false, kNoHandle, object)
{
}

ISONameRef::ISONameRef(std::uint32_t bus, const std::uint8_t* name, bool external, std::uint16_t handle)
    : ISONameRef(bus, name, external, handle, nullptr)
{
}

int ISONameRef::CompareNAME(const std::uint8_t* first, const std::uint8_t* second)
{
    for (int i = 7; i >= 0; --i) {
        if (first[i] > second[i])
            return 1;
        if (first[i] < second[i])
            return -1;
    }
    return 0;
}
