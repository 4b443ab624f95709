#pragma once

#include <cstdint>

class VT;
class VTMessage;

// Applies the parameter writes of the display's own diagnostic node: the
// node's VT client sends {0xE0, parameter, value as 32-bit little-endian};
// the terminal's second stage hands each to OnSetParameter, on its message
// thread like every other message.
class VTOBDNodeManager {
public:
    explicit VTOBDNodeManager(VT& vt) : m_vt(vt) {}
    virtual ~VTOBDNodeManager() = default;
    VTOBDNodeManager(const VTOBDNodeManager&) = delete;
    VTOBDNodeManager& operator=(const VTOBDNodeManager&) = delete;

    // Applies one write and publishes VTDataForOBD again, whether the value
    // was taken or not. A missing message or another function code is
    // ignored. 0.
    std::uint32_t OnSetParameter(const VTMessage* message);

private:
    void Apply(std::uint8_t parameter, std::uint32_t value);
    void FormatChanged();

    VT& m_vt;
};
