#pragma once

#include <cstdint>
#include <vector>

// One macro reference of an object record: the event that runs the macro.
class VIMacroRef {
public:
    VIMacroRef() = default;
    VIMacroRef(std::uint8_t eventId, std::uint8_t macroId) : m_eventId(eventId), m_macroId(macroId) {}
    virtual ~VIMacroRef() = default;

    std::uint8_t GetEventId() const { return m_eventId; }
    std::uint8_t GetMacroId() const { return m_macroId; }
    bool operator==(const VIMacroRef& other) const
    {
        return m_eventId == other.m_eventId && m_macroId == other.m_macroId;
    }

private:
    std::uint8_t m_eventId = 255;
    std::uint8_t m_macroId = 0;
};

// Writes each reference as event id then macro id, in list order; returns
// the bytes written (2 per reference).
std::uint32_t VIWriteMacroList(const std::vector<VIMacroRef>& macros, std::uint8_t* out);
