#pragma once

#include "MappingEngineProxy/MEPRequest.hpp"

#include <cstdint>
#include <string>

// A caller's handle of one layer the map engine owns. The proxy API makes and
// deletes handles; their operations send requests in the caller's thread.
class Layer {
public:
    static constexpr std::uint32_t kMaxNameLength = 64;
    static constexpr const char* kInvalidName = "InvalidLayerName";

    Layer() = default;
    virtual ~Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    virtual std::int32_t GetLayerType() const = 0;

    std::int32_t GetLayerId() const { return m_layerId; }
    void SetLayerId(std::int32_t id) { m_layerId = id; }
    // A copy taken under the name lock.
    std::string GetName() const;
    // A name of 1 to 64 characters is sent as it is, any other as
    // "InvalidLayerName"; the handle keeps what was sent, or
    // "InvalidLayerName" when the send failed.
    bool SetLayerName(const char* name);
    bool Clear();

protected:
    // One request without waiting for a reply.
    bool Send(MapEngineRequest& request) const;
    // One request under the proxy lock, waiting for its reply.
    bool SendLocked(MapEngineRequest& request, MapEngineReply& reply) const;
    MapEngineRequest Make(std::uint32_t command) const { return MEPMakeRequest(command, m_layerId); }

private:
    void StoreName(const char* name);

    std::int32_t m_layerId = 0;
    std::string m_name = kInvalidName;
};
