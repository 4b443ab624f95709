#pragma once

#include "FileServer/ISOFSClient.hpp"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>

// Every client the file server knows, by node index, in the order they
// first asked. A removed client takes its current command with it.
class ISOFSClientTable {
public:
    ISOFSClient* Find(std::uint8_t key) const;
    // A new client at the end, with the volume root as its directory.
    ISOFSClient* Create(std::uint8_t key);
    ISOFSClient* FindOrCreate(std::uint8_t key);
    void Remove(std::uint8_t key);
    void RemoveAll();
    std::size_t Size() const { return m_byKey.size(); }
    // Each client in creation order, also those after one that the visit
    // removed; a client removed before its turn is skipped.
    void ForEach(const std::function<void(ISOFSClient&)>& visit);

private:
    std::map<std::uint8_t, ISOFSClient*> m_byKey;
    std::list<std::unique_ptr<ISOFSClient>> m_clients;
};
