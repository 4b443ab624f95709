#pragma once

#include <cstdint>

// Where the XML writer's bytes go.
class IQBByteWriter {
public:
    // Returns 0 when every byte was taken.
    virtual std::int32_t Write(const void* bytes, std::uint32_t length) = 0;
    virtual ~IQBByteWriter() = default;
};
