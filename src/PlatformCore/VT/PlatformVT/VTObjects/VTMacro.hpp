#pragma once

#include <cstdint>
#include <vector>

#include "VTObjects/VTObject.hpp"

// A list of VT commands the terminal runs when an object raises an event
// bound to it.
class VTMacro : public VTObject {
public:
    std::uint8_t GetType() const override { return VT_TYPE_MACRO; }
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t GetSerializedSize() const override
    {
        return static_cast<std::uint32_t>(m_commands.size()) + 5;
    }
    std::uint32_t CheckReferences() override;

    // Runs the commands in order, each whole command only; the OR of the
    // results of those handed to the pool.
    virtual std::uint32_t Execute();

    const std::vector<std::uint8_t>& GetCommands() const { return m_commands; }
    // The length of the command at offset: 0xB3 carries its text length,
    // 0xB4 is 9 bytes, every other command 8. 0 when the length bytes of a
    // Change String Value lie beyond the end.
    static std::uint32_t CommandLength(const std::uint8_t* commands, std::uint32_t count, std::uint32_t offset);

private:
    std::vector<std::uint8_t> m_commands;
};
