#pragma once

#include <cstddef>
#include <cstring>

#include "IPC/IPCMessage.hpp"

// The value of type T at a byte offset of a received message; zero when the
// message is shorter.
template <typename T>
T At(const IPCMessage& m, std::size_t offset)
{
    T value{};
    if (m.Bytes() != nullptr && offset + sizeof(T) <= m.Size())
        std::memcpy(&value, m.Bytes() + offset, sizeof(T));
    return value;
}
