#include "NetworkAccess/CalibrationSession.hpp"

std::uint16_t CalibrationSession::Command(std::uint32_t command, std::uint8_t argument)
{
    if (command == STOP) {
        m_open = false;
        return 0;
    }
    m_open = true;
    m_status = 0;
    m_progress = 0;
    m_command = command;
    m_argument = argument;
    m_sequence = m_sequence >= LAST_SEQUENCE ? 1 : static_cast<std::uint8_t>(m_sequence + 1);
    // The unit has four bits for the argument; the pages keep it below 16.
    return static_cast<std::uint16_t>((command & 0xFFu) | (argument & 0x0Fu) << 8 | m_sequence << 12);
}
