#pragma once

#include <cstdint>

// The display's backlight driver interface.
class BacklightBase {
public:
    virtual ~BacklightBase() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual void SetLevel(std::uint32_t percent) = 0;
    // 0, or 81 (SC_FAIL) when the device cannot be opened or refuses.
    virtual std::uint32_t On() = 0;
    virtual std::uint32_t Off() = 0;
};
