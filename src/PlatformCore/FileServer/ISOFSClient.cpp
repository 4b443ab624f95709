#include "FileServer/ISOFSClient.hpp"

#include <algorithm>

bool ISOFSClient::HoldsHandle(std::uint8_t handle) const
{
    return std::find(m_openHandles.begin(), m_openHandles.end(), handle) != m_openHandles.end();
}

void ISOFSClient::RemoveHandle(std::uint8_t handle)
{
    const auto found = std::find(m_openHandles.begin(), m_openHandles.end(), handle);
    if (found != m_openHandles.end())
        m_openHandles.erase(found);
}
