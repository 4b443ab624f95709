#include "FileServer/ISOFSClientTable.hpp"

#include <vector>

ISOFSClient* ISOFSClientTable::Find(std::uint8_t key) const
{
    const auto found = m_byKey.find(key);
    return found != m_byKey.end() ? found->second : nullptr;
}

ISOFSClient* ISOFSClientTable::Create(std::uint8_t key)
{
    Remove(key);
    m_clients.push_back(std::make_unique<ISOFSClient>(key));
    m_byKey[key] = m_clients.back().get();
    return m_clients.back().get();
}

ISOFSClient* ISOFSClientTable::FindOrCreate(std::uint8_t key)
{
    ISOFSClient* client = Find(key);
    return client != nullptr ? client : Create(key);
}

void ISOFSClientTable::Remove(std::uint8_t key)
{
    const auto found = m_byKey.find(key);
    if (found == m_byKey.end())
        return;
    const ISOFSClient* client = found->second;
    m_byKey.erase(found);
    m_clients.remove_if([client](const std::unique_ptr<ISOFSClient>& c) { return c.get() == client; });
}

void ISOFSClientTable::RemoveAll()
{
    m_byKey.clear();
    m_clients.clear();
}

void ISOFSClientTable::ForEach(const std::function<void(ISOFSClient&)>& visit)
{
    std::vector<std::uint8_t> keys;
    for (const auto& client : m_clients)
        keys.push_back(client->GetKey());
    for (const std::uint8_t key : keys)
        if (ISOFSClient* client = Find(key))
            visit(*client);
}
