#pragma once

#include <cstdint>

class DebugHistory;

// A typed sender bound to one destination task.
class IClientAssociation {
public:
    virtual ~IClientAssociation() = default;
    virtual std::uint32_t SendMessage(const void* message, std::int32_t timeout, std::uint32_t priority) = 0;
    virtual std::uint32_t SendFloat64Message(const std::uint32_t& messageType, const double& value,
                                             DebugHistory* history) = 0;
    virtual std::uint32_t SendFloat32Message(const std::uint32_t& messageType, const float& value,
                                             DebugHistory* history) = 0;
    virtual std::uint32_t SendUInt32Message(const std::uint32_t& messageType, const std::uint32_t& value,
                                            DebugHistory* history) = 0;
    virtual std::uint32_t SendUInt16Message(const std::uint32_t& messageType, const std::uint16_t& value,
                                            DebugHistory* history) = 0;
    virtual std::uint32_t SendUInt8Message(const std::uint32_t& messageType, const std::uint8_t& value,
                                           DebugHistory* history) = 0;
    virtual std::uint32_t SendBoolMessage(const std::uint32_t& messageType, const bool& value,
                                          DebugHistory* history) = 0;
    virtual std::uint32_t SendEventMessage(const std::uint32_t& messageType, DebugHistory* history) = 0;
};
