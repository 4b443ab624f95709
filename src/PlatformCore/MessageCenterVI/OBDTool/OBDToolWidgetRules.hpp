#pragma once

#include <cstdint>

// What the tool's widgets decide on the terminal's messages, apart from the
// objects that carry them.

// The addresses list's up button: a release more than 3000 ms after its
// press is a long press, posted before the release does its scrolling.
class OBDLongPress {
public:
    static constexpr std::uint32_t kLongPressMs = 3000;
    void Pressed(std::uint32_t nowMs)
    {
        m_pressTime = nowMs;
        m_pressed = true;
    }
    // Whether the release at that time ends a long press; a release heard
    // without its press never does.
    bool Released(std::uint32_t nowMs)
    {
        const bool pressed = m_pressed;
        m_pressed = false;
        return pressed && nowMs - m_pressTime > kLongPressMs;
    }

private:
    std::uint32_t m_pressTime = 0;
    bool m_pressed = false;
};

// The number input of an Input address: the program sets its value and
// offset until the operator has entered one of their own; from then on the
// program's values are kept out until the flag is cleared.
class OBDNumberInputState {
public:
    // Whether the program's value is to be sent (and is now the stored one).
    bool SetFromProgram(std::uint32_t value, std::int32_t offset)
    {
        if (m_operatorChanged)
            return false;
        m_value = value;
        m_offset = offset;
        return true;
    }
    // Whether the operator's value is new, to be posted; it is stored and
    // marks the input as the operator's.
    bool EnteredByOperator(std::uint32_t value)
    {
        if (value == m_value)
            return false;
        m_value = value;
        m_operatorChanged = true;
        return true;
    }
    void ClearOperatorChanged() { m_operatorChanged = false; }
    bool OperatorChanged() const { return m_operatorChanged; }
    std::uint32_t Value() const { return m_value; }
    std::int32_t Offset() const { return m_offset; }

private:
    std::uint32_t m_value = 0;
    std::int32_t m_offset = 0;
    bool m_operatorChanged = false;
};
