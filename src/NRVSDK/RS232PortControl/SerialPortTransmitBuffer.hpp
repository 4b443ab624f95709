#pragma once

#include <cstdint>

#include "RS232PortControl/RS232Messages.hpp"

// The bytes a paced port still has to send, oldest first.
class SerialPortTransmitBuffer {
public:
    // False (the byte is dropped) when the buffer is full.
    bool Put(std::uint8_t byte)
    {
        if (m_count >= MAX_SIZE_OF_RS232PORT_BUFFER)
            return false;
        m_data[m_write] = byte;
        m_write = static_cast<std::uint16_t>((m_write + 1) % MAX_SIZE_OF_RS232PORT_BUFFER);
        ++m_count;
        return true;
    }
    std::uint8_t Peek() const { return m_data[m_read]; }
    void Pop()
    {
        if (m_count == 0)
            return;
        m_read = static_cast<std::uint16_t>((m_read + 1) % MAX_SIZE_OF_RS232PORT_BUFFER);
        --m_count;
    }
    void Clear() { m_read = m_write = m_count = 0; }
    std::uint16_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }

private:
    std::uint8_t m_data[MAX_SIZE_OF_RS232PORT_BUFFER] = {};
    std::uint16_t m_read = 0;
    std::uint16_t m_write = 0;
    std::uint16_t m_count = 0;
};
