#pragma once

#include <cstdint>

// The steering unit's calibration session as the gateway keeps it. A command
// other than 0 opens the session (or goes on with it), forgets the last status
// and progress and is written to the unit's variable 14 with a sequence number
// 1 to 14 in its top four bits, by which the unit's status reports are matched
// to the command they answer. Command 0 closes the session.
class CalibrationSession {
public:
    static constexpr std::uint16_t COMMAND_VARIABLE = 14;
    static constexpr std::uint32_t STOP = 0;
    static constexpr std::uint8_t LAST_SEQUENCE = 14;

    // The word for variable 14: command in bits 0-7, argument in bits 8-11,
    // sequence in bits 12-15. Returns 0 for the stop command, which writes nothing.
    std::uint16_t Command(std::uint32_t command, std::uint8_t argument);

    bool IsOpen() const { return m_open; }
    std::uint32_t GetCommand() const { return m_command; }
    std::uint8_t GetArgument() const { return m_argument; }
    std::uint8_t GetSequence() const { return m_sequence; }
    std::uint8_t GetStatus() const { return m_status; }
    std::uint8_t GetProgress() const { return m_progress; }

private:
    bool m_open = false;
    std::uint32_t m_command = 0;
    std::uint8_t m_argument = 0;
    std::uint8_t m_sequence = 0;
    std::uint8_t m_status = 0;
    std::uint8_t m_progress = 0;
};
