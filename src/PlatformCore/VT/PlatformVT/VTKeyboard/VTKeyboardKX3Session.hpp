#pragma once

#include <array>
#include <cstdint>
#include <string>

class VTInputAttribute;
class VTInputString;

// The text the on-screen keyboard edits: a copy of an input string's text
// that goes back to the string only on Accept.
class VTKeyboardKX3Session {
public:
    static constexpr std::uint16_t kMaxLength = 4095;
    static constexpr std::uint16_t kNoId = 0xFFFF;
    // The beep of a key that no longer fits, for the terminal's own node.
    static constexpr std::uint16_t kFullFrequency = 500;
    static constexpr std::uint16_t kFullOnTime = 150;
    static constexpr std::uint8_t kFullNode = 254;

    void Open(std::uint16_t poolId, std::uint16_t objectId);
    void Append(std::uint8_t character);
    void Backspace();
    void Clear() { m_length = 0; }
    void Commit();
    void Cancel();

    // The text and a cursor ('_'); empty for an empty text.
    std::string GetDisplayText() const;
    bool IsCharAllowed(std::uint8_t character) const;
    // The listed valid characters; false (and empty) when the string's
    // attributes list none.
    bool GetValidCharacters(std::string& text) const;
    // The text of the string's label variable, or empty.
    std::string GetCaption() const;

    VTInputString* GetEditedInputString() const;
    std::uint16_t GetEditedPoolId() const { return m_poolId; }
    std::uint16_t GetEditedObjectId() const { return m_objectId; }
    std::string GetText() const { return std::string(m_text.data(), m_length); }
    std::uint16_t GetMaximum() const { return m_maximum; }

private:
    // Looked up at each use: the string's pool may change its objects
    // while the keyboard is open.
    const VTInputAttribute* GetAttributes() const;

    std::uint16_t m_poolId = kNoId;
    std::uint16_t m_objectId = kNoId;
    std::uint16_t m_attributesId = kNoId;
    std::array<char, kMaxLength + 1> m_text{};
    std::uint16_t m_length = 0;
    std::uint16_t m_maximum = 0;
};
